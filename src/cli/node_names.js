// Put in front of the program's script in the build for node (--pre-js).
//
// Every name the program hands to the file system crosses into JavaScript
// as a text, and node spells that text as UTF-8 on disk. The module's own
// decoding is lenient: bytes that are not UTF-8 are merged into characters
// they never were, eating the bytes after them ("Огром000.rep" in CP1251
// would lose a digit). Here a name that is valid UTF-8 crosses as UTF-8, and
// any other name one character a byte (Latin-1), so that no byte is lost or
// merged, and the same bytes always name the same file.
Module['preRun'] = [].concat(Module['preRun'] || [], () => {
  const strict = new TextDecoder('utf-8', { fatal: true });
  SYSCALLS.getStr = (pointer) => {
    let end = pointer;
    while (HEAPU8[end] !== 0) end++;
    const bytes = HEAPU8.subarray(pointer, end);
    try {
      return strict.decode(bytes);
    } catch {
      return String.fromCharCode(...bytes);
    }
  };
});
