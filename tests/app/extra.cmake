# The program tests start the built program itself.
add_dependencies(${name} kalvudrin)
target_compile_definitions(${name} PRIVATE KAL_PROGRAM="$<TARGET_FILE:kalvudrin>")
