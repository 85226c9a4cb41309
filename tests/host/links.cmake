# The host's own units, and the built plug-ins and host the tests load and run.
target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/host/plugin.cpp ${PROJECT_SOURCE_DIR}/host/host_options.cpp)
add_dependencies(${name} tracepoint tracedlots zelta-host hostdb pdf2txt)
target_compile_definitions(${name} PRIVATE
  TRACEPOINT_LIBRARY="$<TARGET_FILE:tracepoint>" TRACEDLOTS_LIBRARY="$<TARGET_FILE:tracedlots>"
  ZELTA_HOST="$<TARGET_FILE:zelta-host>" ZELTA_HOSTDB="$<TARGET_FILE:hostdb>" ZELTA_PDF2TXT="$<TARGET_FILE:pdf2txt>")
# the installed copy: how to install this build, and where its parts go
target_compile_definitions(${name} PRIVATE ZELTA_CMAKE="${CMAKE_COMMAND}"
  ZELTA_INSTALL_BINDIR="${CMAKE_INSTALL_BINDIR}" ZELTA_INSTALL_LIBDIR="${CMAKE_INSTALL_LIBDIR}"
  ZELTA_INSTALL_DATADIR="${ZELTA_INSTALL_DATADIR}")
