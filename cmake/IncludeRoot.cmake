# Include roots that hold only chosen folders of the source tree.
include_guard(GLOBAL)

# tembrel_include_root(<target> <PUBLIC|INTERFACE> <folder>...)
#
# Gives `target` an include root under the build tree that holds links to the named
# folders and nothing else, so that an include of any other folder of the source
# tree does not compile: the folders a library may use are a fact of its build.
function(tembrel_include_root target scope)
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    file(MAKE_DIRECTORY ${root})
    foreach(folder IN LISTS ARGN)
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endforeach()
    target_include_directories(${target} ${scope} ${root})
endfunction()
