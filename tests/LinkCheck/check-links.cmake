# Configures the small tree once per case and expects each refusal, with its reason, or a clean pass.
#   cmake -DMODULE=... -DPROJECT=... -DWORK=... -P check-links.cmake
set(cases
  "clean|"
  "model-links-view|panel (model) links venue_views (view): model may link only core, system, config, services"
  "services-links-desktop|services (services) links desktop (desktop)"
  "model-links-widgets-deep|lineup -> Chart::Widgets -> Qt6::Widgets: model libraries keep Qt6::Widgets out"
  "model-links-xcb|lineup -> xcb-randr: model libraries keep xcb-randr out"
  "model-test-links-widgets|TestPanel -> Qt6::Widgets: programs of model libraries keep Qt6::Widgets out"
  "library-without-layer|stray names no layer")
set(failures "")
foreach(entry IN LISTS cases)
  string(FIND "${entry}" "|" bar)
  string(SUBSTRING "${entry}" 0 ${bar} name)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${entry}" ${from} -1 expected)
  file(REMOVE_RECURSE "${WORK}/${name}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${PROJECT}" -B "${WORK}/${name}" -G Ninja -DCMAKE_BUILD_TYPE=Debug
            -DZADIZO_LAYERS_MODULE=${MODULE} -DCASE=${name}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # CMake wraps long messages: compare with the line breaks and indents taken out.
  string(REGEX REPLACE "[ \n]+" " " said "${out}${err}")
  if(expected STREQUAL "")
    if(NOT status EQUAL 0)
      list(APPEND failures "${name}: refused a clean tree:\n${err}")
    endif()
  elseif(status EQUAL 0)
    list(APPEND failures "${name}: configured, but should have been refused")
  else()
    string(FIND "${said}" "${expected}" at)
    if(at EQUAL -1)
      list(APPEND failures "${name}: refused without saying \"${expected}\":\n${err}")
    endif()
  endif()
  message(STATUS "${name}: ${status}")
endforeach()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
