# cmake -DPROGRAMS="a;b" -P LoadsNoWindowSystem.cmake: fails when one of the programs loads
# Qt's Gui, Widgets, PrintSupport or DBus library (the command lines must start without a window
# system and without a bus library; `kivora --get-messages` speaks to the bus's socket itself).
# -DFORBIDDEN="PrintSupport" names other libraries of Qt's (a regular expression).
if(NOT FORBIDDEN)
  set(FORBIDDEN "Gui|Widgets|PrintSupport|DBus")
endif()
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ldd ${program} OUTPUT_VARIABLE libraries RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "ldd could not read ${program}")
  endif()
  string(REGEX MATCHALL "libQt6(${FORBIDDEN})[^ ]*" window_libraries "${libraries}")
  if(window_libraries)
    message(FATAL_ERROR "${program} loads ${window_libraries}")
  endif()
endforeach()
