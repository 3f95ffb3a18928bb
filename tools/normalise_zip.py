#!/usr/bin/env python3
"""Rewrites a .zip so that its bytes depend on its files alone.

    normalise_zip.py IN.zip OUT.zip

The entries are sorted by name; every one is dated SOURCE_DATE_EPOCH (the
time of the newest entry when that is not set), written as a UTC time, since
a zip's dates have no time zone and are read as the reader's local time;
folders get mode 0755, files 0755 when their owner may run them and 0644
otherwise; the extra fields that archivers add (access and change times,
owner ids) are left out, and every file is compressed at the same level. The
release's two zips go through it, so that two builds in different time zones,
umasks, folders or by different users give the same bytes.
"""
import os
import sys
import time
import zipfile


def dos_time(epoch):
    # A zip's dates start in 1980 and count seconds in twos.
    return time.gmtime(max(epoch, 315532800) & ~1)[:6]


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: normalise_zip.py IN.zip OUT.zip\n")
        return 2
    source, target = argv[1], argv[2]
    with zipfile.ZipFile(source) as zin:
        entries = [(info, zin.read(info)) for info in zin.infolist()]
    if "SOURCE_DATE_EPOCH" in os.environ:
        epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    else:
        epoch = max((int(time.mktime(info.date_time + (0, 0, -1))) for info, _ in entries),
                    default=0)
    date = dos_time(epoch)
    entries.sort(key=lambda entry: entry[0].filename)
    partial = target + ".part"
    try:
        with zipfile.ZipFile(partial, "w") as zout:
            for info, data in entries:
                out = zipfile.ZipInfo(info.filename, date_time=date)
                out.create_system = 3  # Unix, so that the modes below are read
                if info.is_dir():
                    out.external_attr = (0o040755 << 16) | 0x10
                    zout.writestr(out, b"")
                else:
                    mode = 0o755 if (info.external_attr >> 16) & 0o100 else 0o644
                    out.external_attr = (0o100000 | mode) << 16
                    out.compress_type = zipfile.ZIP_DEFLATED
                    zout.writestr(out, data, compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)
        os.replace(partial, target)
    finally:
        if os.path.exists(partial):
            os.remove(partial)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
