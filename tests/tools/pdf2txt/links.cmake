# The built converter, with its marker beside zelta-host.
add_dependencies(${name} pdf2txt)
target_compile_definitions(${name} PRIVATE PDF2TXT="$<TARGET_FILE:pdf2txt>" ZELTA_HOST_DIR="$<TARGET_FILE_DIR:zelta-host>")
