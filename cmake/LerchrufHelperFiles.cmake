# The files that "Install Helper" runs and installs, in the one list that every layout of the
# program uses: the build tree, the Linux install tree (and so the Debian package, which packs that
# tree) and the macOS application bundle. install.sh gets the folder of the scripts (its own) and
# finds each other file at that file's place relative to it.
#
# Each entry is "name|kind|source":
#   script      run by the app with administrator rights          a file of the source tree
#   template    a service file that install.sh fills in          a file of the source tree
#   program     the wake helper daemon                           the target of that name
#   frameworks  the Qt the daemon loads, as macdeployqt puts it  (the bundle only)
# A new kind needs a place in lerchruf_helper_place() for every layout; a layout that does not
# carry the kind answers an empty place.
set(LERCHRUF_HELPER_FILES
    "install.sh|script|${CMAKE_CURRENT_LIST_DIR}/../resources/helpers/install.sh"
    "uninstall.sh|script|${CMAKE_CURRENT_LIST_DIR}/../resources/helpers/uninstall.sh"
    "wake-helper.service.in|template|${CMAKE_CURRENT_LIST_DIR}/../resources/services/wake-helper.service.in"
    "wake-helper.plist.in|template|${CMAKE_CURRENT_LIST_DIR}/../resources/services/wake-helper.plist.in"
    "LerchrufWakeHelper|program|LerchrufWakeHelper"
    "Frameworks|frameworks|")

# lerchruf_helper_place(<layout> <kind> <out>): the folder, relative to the layout's root, that
# holds files of that kind, or "" when the layout has none of them.
#   tree    an install prefix (or the build folder): everything in share/lerchruf/helpers
#   bundle  Lerchruf.app: the scripts and templates are resources, the daemon is a helper tool and
#           the frameworks are the app's own (code never goes into Resources, where the signature
#           would seal it as data)
function(lerchruf_helper_place layout kind out)
    set(place "")
    if(layout STREQUAL "tree")
        if(kind MATCHES "^(script|template|program)$")
            set(place "share/lerchruf/helpers")
        endif()
    elseif(layout STREQUAL "bundle")
        if(kind MATCHES "^(script|template)$")
            set(place "Contents/Resources/helpers")
        elseif(kind STREQUAL "program")
            set(place "Contents/Helpers")
        elseif(kind STREQUAL "frameworks")
            set(place "Contents")
        endif()
    else()
        message(FATAL_ERROR "unknown helper layout: ${layout}")
    endif()
    set(${out} "${place}" PARENT_SCOPE)
endfunction()

# lerchruf_helper_file(<entry> <name-out> <kind-out> <source-out>): the parts of one entry.
function(lerchruf_helper_file entry name_out kind_out source_out)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 kind)
    list(GET parts 2 source)
    set(${name_out} "${name}" PARENT_SCOPE)
    set(${kind_out} "${kind}" PARENT_SCOPE)
    set(${source_out} "${source}" PARENT_SCOPE)
endfunction()

# lerchruf_write_helper_manifest(<file>): every file's place in every layout, one line each,
# "<layout> <path> <kind>", for the tests that check the layouts against what install.sh uses.
function(lerchruf_write_helper_manifest file)
    set(lines "")
    foreach(layout tree bundle)
        foreach(entry IN LISTS LERCHRUF_HELPER_FILES)
            lerchruf_helper_file("${entry}" name kind source)
            lerchruf_helper_place(${layout} ${kind} place)
            if(place)
                string(APPEND lines "${layout} ${place}/${name} ${kind}\n")
            endif()
        endforeach()
    endforeach()
    file(WRITE "${file}" "${lines}")
endfunction()
