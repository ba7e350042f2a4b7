# Two builds of a commit give the same bytes wherever the clone lies: the
# source folder's path (and the build folder's, when it lies elsewhere) is
# written as "." into debug information, assertion texts and the build ID
# computed over them, as Debian's own packages do. A debugger then finds the
# sources from the clone's top folder.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${PROJECT_BINARY_DIR}" binary_in_source)
    if(NOT binary_in_source)
        add_compile_options(-ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
    endif()
endif()
