# The layout code, and the built converter with its marker beside zelta-host.
if(TARGET pdf2txt)
  target_link_libraries(${name} PRIVATE pdf2txt_core)
  add_dependencies(${name} pdf2txt)
  target_compile_definitions(${name} PRIVATE PDF2TXT="$<TARGET_FILE:pdf2txt>"
    ZELTA_HOST_DIR="$<TARGET_FILE_DIR:zelta-host>")
endif()
