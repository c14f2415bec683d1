# Saves the sample DOC target again with Tessaro's batch mode and compares its reference
# (without the CREATED line) and its target definition (without the screen zoom) with the
# copies in target/.
#   TESSARO  the program;  SOURCE  the repository;  WORK  scratch folder
cmake_minimum_required(VERSION 3.25)
set(name DOC_Target_Strip54)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(STRINGS ${SOURCE}/samples/target/${name}.args arguments)
execute_process(COMMAND ${TESSARO} --batch ${arguments} --out ${WORK}
                WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Tessaro --batch failed (${rc}):\n${out}\n${err}")
endif()
function(without_created path result)
  file(STRINGS ${path} lines)
  list(FILTER lines EXCLUDE REGEX "^CREATED\t")
  set(${result} "${lines}" PARENT_SCOPE)
endfunction()
without_created(${WORK}/DOC/References/${name}.ref made)
without_created(${SOURCE}/samples/target/${name}.ref committed)
if(NOT made STREQUAL committed)
  message(FATAL_ERROR "Tessaro saves ${name}.ref differently from samples/target/${name}.ref")
endif()
# The screen zoom of the window (scaleFactor) is no part of the printed target.
file(STRINGS ${WORK}/DOC/Targets/${name}.xml made)
list(FILTER made EXCLUDE REGEX "<scaleFactor>")
file(STRINGS ${SOURCE}/samples/target/${name}.xml committed)
list(FILTER committed EXCLUDE REGEX "<scaleFactor>")
if(NOT made STREQUAL committed)
  message(FATAL_ERROR "Tessaro saves ${name}.xml differently from samples/target/${name}.xml")
endif()
message(STATUS "${name}: Tessaro saves the committed reference and target definition")
file(REMOVE_RECURSE ${WORK})
