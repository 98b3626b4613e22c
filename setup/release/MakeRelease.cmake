# Makes the release folder: one zip archive per component and the component
# manifest "components.xml" that names them with their versions, installed
# sizes and SHA-256 digests. setup installs from the folder ("-l <folder>") and
# from an update site that serves it as its update area.
#
#   cmake -DOUT=<folder> -DVERSION=<a.b.c.d> -DSETUP=<program> -DPURGILL=<program>
#         [-DSYSLOOM=<program> -DSYSLOOM_HELP=<folder> -DICONS=<folder>] -DDEFINITIONS=<folder> -DREADME=<file>
#         [-DSTRIP=<strip>]
#         -P MakeRelease.cmake

foreach(required OUT VERSION SETUP PURGILL DEFINITIONS README)
  if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
    message(FATAL_ERROR "MakeRelease.cmake needs -D${required}=...")
  endif()
endforeach()

set(stage ${OUT}/.stage)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${stage})
string(TIMESTAMP release_date "%Y-%m-%d %H:%M:%S")
set(entries "")

# add_component(<id> <name> <summary> <archive> <stage folder> [attributes...])
# Zips the stage folder's contents (the programs keep their Unix modes) and adds
# the manifest entry; ARGN gives further attributes and child elements.
function(add_component id name summary archive folder attributes children)
  file(GLOB_RECURSE files RELATIVE ${folder} ${folder}/*)
  list(SORT files)
  set(size 0)
  foreach(file ${files})
    file(SIZE ${folder}/${file} bytes)
    math(EXPR size "${size} + ${bytes}")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT}/${archive} --format=zip --mtime=${release_date} -- ${files}
    WORKING_DIRECTORY ${folder} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Cannot make ${OUT}/${archive}")
  endif()
  file(SHA256 ${OUT}/${archive} digest)
  string(APPEND entries
    "    <component id=\"${id}\" name=\"${name}\" version=\"${VERSION}\" href=\"${archive}\" size=\"${size}\"\n"
    "               sha256=\"${digest}\" selectifnewer=\"true\"${attributes}>\n"
    "      <date>${release_date}</date>\n"
    "      <summary>${summary}</summary>\n"
    "${children}"
    "    </component>\n")
  set(entries "${entries}" PARENT_SCOPE)
endfunction()

# Programs ship without their debugging information (STRIP, when given).
function(stage_program folder program)
  file(MAKE_DIRECTORY ${folder})
  get_filename_component(name ${program} NAME)
  file(COPY_FILE ${program} ${folder}/${name})
  if(DEFINED STRIP AND NOT STRIP STREQUAL "")
    execute_process(COMMAND ${STRIP} --strip-debug ${folder}/${name} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "Cannot strip ${folder}/${name}")
    endif()
  endif()
  file(CHMOD ${folder}/${name} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
endfunction()

if(DEFINED SYSLOOM AND NOT SYSLOOM STREQUAL "")
  stage_program(${stage}/sysloom ${SYSLOOM})
  # The start and finish pages and the help go with the program that reads
  # them, so that installing or repairing it restores them.
  if(NOT DEFINED SYSLOOM_HELP OR NOT IS_DIRECTORY "${SYSLOOM_HELP}")
    message(FATAL_ERROR "MakeRelease.cmake needs -DSYSLOOM_HELP=<folder> with Sysloom's help pages")
  endif()
  file(COPY ${SYSLOOM_HELP}/ DESTINATION ${stage}/sysloom/help)
  # The icons (MakeIcons' output, a folder per program) go with their program.
  if(NOT DEFINED ICONS OR NOT IS_DIRECTORY "${ICONS}/Sysloom" OR NOT IS_DIRECTORY "${ICONS}/setup")
    message(FATAL_ERROR "MakeRelease.cmake needs -DICONS=<folder> with the programs' icons")
  endif()
  file(COPY ${ICONS}/Sysloom/ DESTINATION ${stage}/sysloom)
  add_component(Sysloom "Sysloom configuration program" "The Orvane Configuration Program" Sysloom.zip ${stage}/sysloom
    " exe=\"Sysloom\" runafterinstall=\"true\""
    "      <startmenu><entry><name>Sysloom</name><description>Design and set up an Orvane installation</description></entry></startmenu>\n")
endif()

file(MAKE_DIRECTORY ${stage}/definitions/ovl)
file(COPY ${DEFINITIONS}/ DESTINATION ${stage}/definitions/ovl)
add_component(Definitions "Product Definitions" "The product definition files and data" Definitions.zip
  ${stage}/definitions "" "")

file(MAKE_DIRECTORY ${stage}/help)
file(COPY_FILE ${README} ${stage}/help/ReadMe.html)
add_component(Help "Help" "Read-me and help" Help.zip ${stage}/help ""
  "      <startmenu><entry><name>Read Me</name><target>%INSTALLDIR%/ReadMe.html</target><description>Read me first</description></entry></startmenu>\n")

stage_program(${stage}/purgill ${PURGILL})
add_component(Purgill "Folder Remover" "Removes the installation folder after setup" Purgill.zip ${stage}/purgill
  " exe=\"Purgill\"" "")

stage_program(${stage}/setup ${SETUP})
if(DEFINED ICONS AND IS_DIRECTORY "${ICONS}/setup")
  file(COPY ${ICONS}/setup/ DESTINATION ${stage}/setup)
endif()
add_component(setup "Setup" "The installer and updater" setup.zip ${stage}/setup " exe=\"setup\"" "")

file(WRITE ${OUT}/components.xml
  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
  "<components>\n"
  "  <node name=\"Orvane Software ${VERSION}\">\n"
  "    <summary>The Orvane PC software</summary>\n"
  "${entries}"
  "  </node>\n"
  "</components>\n")
file(REMOVE_RECURSE ${stage})
