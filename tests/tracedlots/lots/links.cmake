# The host's side of the hand-over, shared by the tracedlots test folders.
target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/tracedlots/support/host_session.cpp
  ${PROJECT_SOURCE_DIR}/tests/tracedlots/support/host_session.h)
