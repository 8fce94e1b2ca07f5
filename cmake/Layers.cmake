# The layers of the code, written once: the table at the end of this file.
# Each row is a layer: its library (if it has one), its folders, and the
# layers it uses, all of them declared in rows above it. Code in a layer may
# include the headers of its own folders, of the layers it uses and of those
# they use, and nothing else. The README's layer table says the same.
#
# The build keeps to it four ways:
#  - a layer's include root (build/layers/<layer>/) holds links to its own
#    folders only, and its library links the libraries of the layers it uses
#    (PUBLIC), so a library sees exactly the roots of the layers it may use;
#    the other targets in a layer's folder (programs, tests) get those roots
#    directly. The repository's root is on no include path.
#  - a guard folder, searched after every other, holds for each of our headers
#    one that stops the build with the header's layer and this file's name:
#    an include that runs against the layers is found there and fails.
#  - configuring stops on a file of code in a folder that no layer holds (a
#    new folder of platform/, say), naming the folder to add to the table;
#  - the test Layers.IncludesFollowTheLayers (tests/layers_test.cpp) reads
#    every source's includes against build/layers/table.txt, written here, and
#    names each file:line and the rule it breaks.
#
# A new source file is a line in its folder's CMakeLists.txt. A new folder is
# a word in its layer's FOLDERS. A new library of a layer is a row of its own.

set(SK_LAYER_DIR "${CMAKE_BINARY_DIR}/layers")
file(REMOVE_RECURSE "${SK_LAYER_DIR}")  # made again below: nothing stale stays
set(SK_LAYERS "")

# sk_layer(<name> [LIBRARY <target>] FOLDERS <folder>... [USES <layer>...])
function(sk_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LIBRARY" "FOLDERS;USES")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_FOLDERS)
    message(FATAL_ERROR "cmake/Layers.cmake: layer ${name}: write "
      "sk_layer(<name> [LIBRARY <target>] FOLDERS <folder>... [USES <layer>...])")
  endif()
  set(may ${name})
  foreach(use IN LISTS arg_USES)
    if(NOT use IN_LIST SK_LAYERS)
      message(FATAL_ERROR "cmake/Layers.cmake: layer ${name} uses ${use}, which is not "
        "a layer above it in the table (a layer uses only layers declared before it)")
    endif()
    list(APPEND may ${SK_LAYER_${use}_MAY})
  endforeach()
  list(REMOVE_DUPLICATES may)
  foreach(folder IN LISTS arg_FOLDERS)
    if(NOT IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${folder}")
      message(FATAL_ERROR "cmake/Layers.cmake: layer ${name}: no folder ${folder}")
    endif()
    get_filename_component(parent "${SK_LAYER_DIR}/${name}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${SK_LAYER_DIR}/${name}/${folder}" SYMBOLIC)
  endforeach()
  set(SK_LAYER_${name}_LIBRARY "${arg_LIBRARY}" PARENT_SCOPE)
  set(SK_LAYER_${name}_FOLDERS "${arg_FOLDERS}" PARENT_SCOPE)
  set(SK_LAYER_${name}_USES "${arg_USES}" PARENT_SCOPE)
  set(SK_LAYER_${name}_MAY "${may}" PARENT_SCOPE)
  list(APPEND SK_LAYERS ${name})
  set(SK_LAYERS "${SK_LAYERS}" PARENT_SCOPE)
endfunction()

# What the table means for the targets, once every folder has been added.
function(sk_apply_layers)
  set(guard "${SK_LAYER_DIR}/guard")
  set(table "")
  set(libraries "")
  foreach(layer IN LISTS SK_LAYERS)
    string(APPEND table "${layer}\t${SK_LAYER_${layer}_FOLDERS}\t${SK_LAYER_${layer}_MAY}\n")
    set(lib "${SK_LAYER_${layer}_LIBRARY}")
    set(roots "")
    foreach(may IN LISTS SK_LAYER_${layer}_MAY)
      list(APPEND roots "${SK_LAYER_DIR}/${may}")
    endforeach()
    set(SK_LAYER_${layer}_ROOTS "${roots}")
    if(lib)
      if(NOT TARGET ${lib})
        message(FATAL_ERROR "cmake/Layers.cmake: layer ${layer}: no target ${lib}")
      endif()
      list(APPEND libraries ${lib})
      target_include_directories(${lib} PUBLIC "${SK_LAYER_DIR}/${layer}")
      foreach(use IN LISTS SK_LAYER_${layer}_USES)
        if(SK_LAYER_${use}_LIBRARY)
          target_link_libraries(${lib} PUBLIC ${SK_LAYER_${use}_LIBRARY})
        endif()
      endforeach()
    endif()
  endforeach()
  file(WRITE "${SK_LAYER_DIR}/table.txt" "${table}")

  # Every file of code in the layers' first folders (runtime/, platform/, ...)
  # has a layer, so that a new folder is not simply missing from every include
  # root; and each header has its guard.
  set(tops "")
  foreach(layer IN LISTS SK_LAYERS)
    foreach(folder IN LISTS SK_LAYER_${layer}_FOLDERS)
      string(REGEX REPLACE "/.*" "" top "${folder}")
      list(APPEND tops ${top})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES tops)
  foreach(top IN LISTS tops)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}"
         "${CMAKE_SOURCE_DIR}/${top}/*.h" "${CMAKE_SOURCE_DIR}/${top}/*.hpp"
         "${CMAKE_SOURCE_DIR}/${top}/*.cpp" "${CMAKE_SOURCE_DIR}/${top}/*.cc")
    list(FILTER files EXCLUDE REGEX "/node_modules/")
    foreach(file IN LISTS files)
      set(owner "")
      set(length 0)
      foreach(layer IN LISTS SK_LAYERS)
        foreach(folder IN LISTS SK_LAYER_${layer}_FOLDERS)
          string(FIND "${file}" "${folder}/" at)
          string(LENGTH "${folder}" n)
          if(at EQUAL 0 AND n GREATER length)
            set(owner ${layer})
            set(length ${n})
          endif()
        endforeach()
      endforeach()
      if(NOT owner)
        get_filename_component(folder "${file}" DIRECTORY)
        message(FATAL_ERROR "cmake/Layers.cmake: ${file} is in ${folder}/, which no layer "
          "holds: add ${folder} to its layer's FOLDERS in the table (and to the README's)")
      endif()
      if(file MATCHES "\\.(h|hpp)$")
        file(WRITE "${guard}/${file}"
          "#error \"${file} belongs to the layer ${owner}, which the layer of the file "
          "that includes it may not use. Include only that file's own layer and the layers "
          "it uses (the table in cmake/Layers.cmake; the test Layers.IncludesFollowTheLayers "
          "names the line), or move what it needs down to the layer that owns it.\"\n")
      endif()
    endforeach()
  endforeach()

  # Every target built in a folder of a layer: the roots it may see, then the guard.
  get_property(folders DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTY SUBDIRECTORIES)
  foreach(dir IN LISTS folders)
    file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${dir}")
    set(owner "")
    foreach(layer IN LISTS SK_LAYERS)
      if(folder IN_LIST SK_LAYER_${layer}_FOLDERS)
        set(owner ${layer})
      endif()
    endforeach()
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
        continue()
      endif()
      if(NOT target IN_LIST libraries)
        if(NOT owner)
          message(FATAL_ERROR "cmake/Layers.cmake: ${target} is built in ${folder}/, which no "
            "layer holds: add the folder to its layer's FOLDERS, or the target as a LIBRARY")
        endif()
        target_include_directories(${target} PRIVATE ${SK_LAYER_${owner}_ROOTS})
      endif()
      target_compile_options(${target} PRIVATE "SHELL:-idirafter ${guard}")
    endforeach()
  endforeach()
endfunction()

#        layer             library                 folders                  uses
sk_layer(runtime           LIBRARY sk_runtime      FOLDERS runtime)
sk_layer(art               LIBRARY sk_art          FOLDERS art              USES runtime)
sk_layer(platform-services LIBRARY sk_platform_services
                           FOLDERS platform/services platform/sound platform/store
                                                                            USES runtime)
sk_layer(platform-video    LIBRARY sk_platform_video
                           FOLDERS platform/render platform/host platform/web
                                                                            USES runtime platform-services)
sk_layer(app               LIBRARY sk_app          FOLDERS app              USES runtime platform-services art)
sk_layer(level             LIBRARY sk_level        FOLDERS level            USES runtime app art)
sk_layer(watchers          LIBRARY sk_watchers     FOLDERS watchers         USES runtime level art)
sk_layer(main              LIBRARY sk_game         FOLDERS main
                                       USES runtime platform-services platform-video app level watchers art)
sk_layer(tests                                     FOLDERS tests bench tools/measure USES main)

sk_apply_layers()
