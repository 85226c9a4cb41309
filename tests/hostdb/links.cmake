# The console tests run the built `hostdb` program.
add_dependencies(${name} hostdb)
