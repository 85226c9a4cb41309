# The data-aware controls run on a database made from the data layer's fixtures.
target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/data/data_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/platform/data/data_fixture.h)
target_link_libraries(${name} PRIVATE platform_data)
