# One static library per source folder. Sources are globbed so that a new unit needs no
# edit here; the libraries a folder may use are named explicitly by its caller.
function(tavix_library name dir)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NOT sources)
        message(FATAL_ERROR "${dir} holds no sources for ${name}")
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()
