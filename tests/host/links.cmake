# The host's own units, and the built plug-ins and host the tests load and run.
target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/host/plugin.cpp ${PROJECT_SOURCE_DIR}/host/host_options.cpp)
add_dependencies(${name} tracepoint tracedlots zelta-host)
target_compile_definitions(${name} PRIVATE
  TRACEPOINT_LIBRARY="$<TARGET_FILE:tracepoint>" TRACEDLOTS_LIBRARY="$<TARGET_FILE:tracedlots>"
  ZELTA_HOST="$<TARGET_FILE:zelta-host>")
