# meruva_domain(<name> [USES <domain>...] [LIBS <target>...])
#   Builds src/<folder>/ (the calling folder) into the static library meruva_<name>.
#   Sources are picked up from the folder so that adding a file needs no CMake edit.
#   When tests/<name>/ exists it becomes the test executable tests_<name>, registered with CTest.
function(meruva_domain name)
  cmake_parse_arguments(D "" "" "USES;LIBS;EXTRA_DIRS" ${ARGN})
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR} ${D_EXTRA_DIRS})
  set(srcs "")
  foreach(dir IN LISTS dirs)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
    list(APPEND srcs ${found})
  endforeach()
  add_library(meruva_${name} STATIC ${srcs})
  target_include_directories(meruva_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set(deps "")
  foreach(u IN LISTS D_USES)
    list(APPEND deps meruva_${u})
  endforeach()
  target_link_libraries(meruva_${name} PUBLIC ${deps} ${D_LIBS})
  meruva_compile_flags(meruva_${name})
  set_property(GLOBAL APPEND PROPERTY MERUVA_DOMAINES meruva_${name})

  set(tdir ${PROJECT_SOURCE_DIR}/tests/${name})
  if(MERUVA_TESTS AND EXISTS ${tdir})
    file(GLOB tsrcs CONFIGURE_DEPENDS ${tdir}/*.cpp ${tdir}/*.h)
    if(tsrcs)
      add_executable(tests_${name} ${tsrcs})
      target_link_libraries(tests_${name} PRIVATE meruva_${name} meruva_test_support)
      meruva_compile_flags(tests_${name})
      meruva_ctest(${name} tests_${name} ${tsrcs})
    endif()
  endif()
endfunction()

option(MERUVA_WERROR "Compiler warnings are errors (the CI build)" OFF)
function(meruva_compile_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(MERUVA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Registers a test program with CTest, cut into parts that CTest runs side by side (`--partie=i/n`, see
# tests/support/test_main.cpp): one part for about every MERUVA_TESTS_PAR_PARTIE tests of its sources,
# so that one long program does not hold the end of the run alone. The parts are named <name>_<i>; the
# target's MERUVA_CTEST property lists the CTest names, for properties set afterwards.
# Every program is cut but those listed as whole: a part ends its process sooner than the whole program
# did, so the test main stops the requests its last tests left under way.
set(MERUVA_TESTS_PAR_PARTIE 24 CACHE STRING "Tests per CTest part of a test program")
set(MERUVA_TESTS_ENTIERS "" CACHE STRING "Test programs kept in one CTest test")
function(meruva_ctest name target)
  set(nb 0)
  foreach(f IN LISTS ARGN)
    if(f MATCHES "\\.cpp$")
      file(STRINGS ${f} cas REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
      list(LENGTH cas n)
      math(EXPR nb "${nb} + ${n}")
    endif()
  endforeach()
  math(EXPR parties "(${nb} + ${MERUVA_TESTS_PAR_PARTIE} - 1) / ${MERUVA_TESTS_PAR_PARTIE}")
  if(parties LESS_EQUAL 1 OR name IN_LIST MERUVA_TESTS_ENTIERS)
    add_test(NAME ${name} COMMAND ${target} --gtest_brief=1)
    set(noms ${name})
  else()
    set(noms "")
    foreach(i RANGE 1 ${parties})
      add_test(NAME ${name}_${i} COMMAND ${target} --gtest_brief=1 --partie=${i}/${parties})
      list(APPEND noms ${name}_${i})
    endforeach()
  endif()
  set_tests_properties(${noms} PROPERTIES TIMEOUT 900 ENVIRONMENT "QT_QPA_PLATFORM=offscreen${MERUVA_TEST_ENV}")
  # The real printers of the tests share the machine's bus and avahi, which the first fixture to start them
  # also stops: programs that start them never run side by side.
  foreach(f IN LISTS ARGN)
    file(STRINGS ${f} pairs REGEX "PairsImpression")
    if(pairs)
      set_tests_properties(${noms} PROPERTIES RESOURCE_LOCK pairs_impression)
      break()
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY MERUVA_CTEST ${noms})
  set_property(GLOBAL APPEND PROPERTY MERUVA_PROGRAMMES_TESTS ${target})
endfunction()

# The test build links some thirty programs against nearly every domain (they all depend on one
# another): linked statically, each program of 200 to 330 MB with the sanitizers held its own copy.
# There, every domain and the stand-in server go whole into one shared library, meruva_domaines, which
# comes first on each test program's link line, so that the static libraries after it add nothing
# (their members are only pulled in for symbols still missing). The release and benchmark builds stay
# static.
option(MERUVA_PARTAGEES "Test build: domains in one shared library" ${MERUVA_TESTS})
function(meruva_partager)
  if(NOT MERUVA_PARTAGEES)
    return()
  endif()
  get_property(biblios GLOBAL PROPERTY MERUVA_DOMAINES)
  list(APPEND biblios meruva_serveur_essai)
  set_target_properties(${biblios} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  set(fichiers "")
  foreach(b IN LISTS biblios)
    list(APPEND fichiers $<TARGET_FILE:${b}>)
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/meruva_domaines.cpp CONTENT "// The domains, linked whole.\n")
  add_library(meruva_domaines SHARED ${CMAKE_BINARY_DIR}/meruva_domaines.cpp)
  set_target_properties(meruva_domaines PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
  # The archives by file, whole; then as targets for what they need (Qt, SQLite...).
  target_link_libraries(meruva_domaines PRIVATE -Wl,--whole-archive ${fichiers} -Wl,--no-whole-archive ${biblios})
  get_property(programmes GLOBAL PROPERTY MERUVA_PROGRAMMES_TESTS)
  # The application too (1.1 GB static). The programs the tests start (the stand-in server, the
  # thermal printer) stay static: they start in half the time without the library's relocations.
  if(TARGET meruva)
    list(APPEND programmes meruva)
  endif()
  foreach(p IN LISTS programmes)
    get_target_property(libs ${p} LINK_LIBRARIES)
    set_target_properties(${p} PROPERTIES LINK_LIBRARIES "meruva_domaines;${libs}")
  endforeach()
endfunction()

# The layers' rule (cmake/RegleCouches.cmake) checks the sources against what this configuration
# declared: each domain's folder and the domains it links, in the order they were added, and the
# headers of Qt's widget modules as installed, which core never includes. Called once every domain
# and the application are declared.
function(meruva_regle_couches)
  if(NOT MERUVA_TESTS)
    return()
  endif()
  get_property(cibles GLOBAL PROPERTY MERUVA_DOMAINES)
  list(APPEND cibles meruva_app)
  set(noms "")
  foreach(c IN LISTS cibles)
    string(REGEX REPLACE "^meruva_" "" n ${c})
    list(APPEND noms ${n})
  endforeach()
  set(texte "set(couches_domaines \"${noms}\")\n")
  foreach(c IN LISTS cibles)
    string(REGEX REPLACE "^meruva_" "" n ${c})
    get_target_property(dossier ${c} SOURCE_DIR)
    file(RELATIVE_PATH dossier ${PROJECT_SOURCE_DIR}/src ${dossier})
    get_target_property(liens ${c} LINK_LIBRARIES)
    set(usages "")
    foreach(l IN LISTS liens)
      if(l IN_LIST cibles)
        string(REGEX REPLACE "^meruva_" "" u ${l})
        list(APPEND usages ${u})
      endif()
    endforeach()
    string(APPEND texte "set(couches_dossier_${n} \"${dossier}\")\nset(couches_usages_${n} \"${usages}\")\n")
  endforeach()
  set(domaines ${CMAKE_BINARY_DIR}/regle_couches/domaines.cmake)
  file(CONFIGURE OUTPUT ${domaines} CONTENT "${texte}" @ONLY)

  # Printing is built on the widgets too. A header that Qt GUI also ships (qaction.h) is a widget one
  # only when named with its module.
  set(qt ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_HEADERS})
  file(GLOB modules LIST_DIRECTORIES true RELATIVE ${qt} ${qt}/Qt*Widgets ${qt}/QtPrintSupport)
  set(entetes "")
  foreach(m IN LISTS modules)
    file(GLOB e LIST_DIRECTORIES false RELATIVE ${qt}/${m} ${qt}/${m}/*)
    list(APPEND entetes ${e})
  endforeach()
  foreach(m QtCore QtGui QtNetwork QtConcurrent)
    file(GLOB e LIST_DIRECTORIES false RELATIVE ${qt}/${m} ${qt}/${m}/*)
    if(e)
      list(REMOVE_ITEM entetes ${e})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES entetes)
  if(NOT entetes)
    message(FATAL_ERROR "Aucun en-tête de widgets sous ${qt} : la règle des couches n'aurait rien à refuser")
  endif()
  set(widgets ${CMAKE_BINARY_DIR}/regle_couches/widgets.cmake)
  file(CONFIGURE OUTPUT ${widgets}
       CONTENT "set(couches_modules_widgets \"${modules}\")\nset(couches_entetes_widgets \"${entetes}\")\n" @ONLY)

  add_test(NAME regle_couches
           COMMAND ${CMAKE_COMMAND} -DRACINE=${PROJECT_SOURCE_DIR} -DDOMAINES=${domaines} -DWIDGETS=${widgets}
                   -P ${PROJECT_SOURCE_DIR}/cmake/RegleCouches.cmake)
  add_test(NAME regle_couches_essai
           COMMAND ${CMAKE_COMMAND} -DDOSSIER=${CMAKE_BINARY_DIR}/regle_couches/essai -DWIDGETS=${widgets}
                   -P ${PROJECT_SOURCE_DIR}/cmake/RegleCouchesEssai.cmake)
  # No service holds a widget either (cmake/RegleServices.cmake), by the same list of headers.
  add_test(NAME regle_services
           COMMAND ${CMAKE_COMMAND} -DRACINE=${PROJECT_SOURCE_DIR} -DWIDGETS=${widgets}
                   -P ${PROJECT_SOURCE_DIR}/cmake/RegleServices.cmake)
  add_test(NAME regle_services_essai
           COMMAND ${CMAKE_COMMAND} -DDOSSIER=${CMAKE_BINARY_DIR}/regle_couches/essai_services -DWIDGETS=${widgets}
                   -P ${PROJECT_SOURCE_DIR}/cmake/RegleServicesEssai.cmake)
  # No include circle between modules or folders (cmake/RegleCercles.cmake).
  add_test(NAME regle_cercles
           COMMAND ${CMAKE_COMMAND} -DRACINE=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/RegleCercles.cmake)
  add_test(NAME regle_cercles_essai
           COMMAND ${CMAKE_COMMAND} -DDOSSIER=${CMAKE_BINARY_DIR}/regle_cercles/essai
                   -P ${PROJECT_SOURCE_DIR}/cmake/RegleCerclesEssai.cmake)
endfunction()
