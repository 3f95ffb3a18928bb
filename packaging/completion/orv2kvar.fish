# fish completion for orv2kvar: its options, their values and file names.
complete -c orv2kvar -s q -l quiet -d 'Print nothing but the line of a failure'
complete -c orv2kvar -l seed -x -d 'Draw the random planet numbers from N (0 to 4294967295)'
complete -c orv2kvar -l map-prompt -x -a 'ask\t"Ask for a key (ESC stops)" build\t"Build the map from the report" stop\t"Stop, as ESC does"' -d 'Answer the prompt of a map built from a later turn'
complete -c orv2kvar -s C -l directory -x -a '(__fish_complete_directories)' -d 'Run in folder DIR, as if started there'
complete -c orv2kvar -l each -d 'Convert the reports of every FILE, one after the other'
complete -c orv2kvar -l help -d 'Print the usage'
complete -c orv2kvar -l version -d 'Print the version'
