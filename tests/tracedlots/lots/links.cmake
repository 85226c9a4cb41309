# The host's side of the hand-over, and the built converter with its marker beside zelta-host.
target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/tracedlots/support/host_session.cpp
  ${PROJECT_SOURCE_DIR}/tests/tracedlots/support/host_session.h)
if(TARGET pdf2txt)
  add_dependencies(${name} pdf2txt)
  target_compile_definitions(${name} PRIVATE ZELTA_HOST_DIR="$<TARGET_FILE_DIR:zelta-host>")
endif()
