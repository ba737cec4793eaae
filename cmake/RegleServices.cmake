# A service has no widget. A file named <name>_service.h or <name>_service.cpp under src/ includes no
# header of Qt's widget modules nor of src/ui/, and names no QWidget: what the user must see, answer
# or pick it returns or signals, and the screen calling it shows or asks. Only that suffix makes a
# service: a screen whose name holds "service" as a business word (vente_service_salon_screen.cpp,
# dashboard_service_abonnement.cpp) is a screen.
#   cmake -DRACINE=<source folder> -DWIDGETS=<widget headers file> -P RegleServices.cmake
# The widget headers are the installed ones the configuration listed (meruva_regle_couches). Fails
# listing every fault.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
regle_exiger_racine(RegleServices.cmake)
if(NOT EXISTS "${WIDGETS}")
  message(FATAL_ERROR "WIDGETS manquant : le fichier que la configuration écrit dans regle_couches/")
endif()
include("${WIDGETS}")
get_filename_component(services_src "${RACINE}/src" ABSOLUTE)

regle_fichiers("${services_src}" services_tous EXTENSIONS h cpp)
set(services_fichiers "")
set(services_fautes "")
foreach(fichier IN LISTS services_tous)
  if(NOT fichier MATCHES "_service\\.(h|cpp)$")
    continue()
  endif()
  list(APPEND services_fichiers "${fichier}")
  file(RELATIVE_PATH rel "${services_src}" "${fichier}")
  regle_inclusions("${fichier}" "${services_src}")
  foreach(inclus cible_rel rang IN ZIP_LISTS regle_inclus regle_cibles regle_rangs)
    if(inclus MATCHES "^(Qt[A-Za-z0-9]*)/")
      set(module "${CMAKE_MATCH_1}")
    else()
      set(module "${inclus}")
    endif()
    if(module IN_LIST couches_modules_widgets OR inclus IN_LIST couches_entetes_widgets)
      set(pourquoi "en-tête de widgets")
    elseif(cible_rel MATCHES "^ui/")
      set(pourquoi "en-tête de src/ui")
    else()
      continue()
    endif()
    regle_ligne_inclusion("${fichier}" ${rang} numero)
    list(APPEND services_fautes "src/${rel}:${numero}: ${inclus} (${pourquoi})")
  endforeach()

  file(STRINGS "${fichier}" avec_qwidget REGEX "QWidget" LIMIT_COUNT 1)
  if(NOT avec_qwidget)
    continue()
  endif()
  regle_lire_lignes("${fichier}" "_" "_" texte lignes)
  set(numero 0)
  foreach(ligne IN LISTS lignes)
    math(EXPR numero "${numero} + 1")
    # Comments and texts name what they like; includes are seen above.
    if(ligne MATCHES "^[ \t]*(//|\\*|/\\*|#[ \t]*include)")
      continue()
    endif()
    string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"\"" code "${ligne}")
    string(REGEX REPLACE "//.*" "" code "${code}")
    if(code MATCHES "(^|[^A-Za-z0-9_])QWidget([^A-Za-z0-9_]|$)")
      list(APPEND services_fautes "src/${rel}:${numero}: QWidget (un service ne prend ni ne montre de widget)")
    endif()
  endforeach()
endforeach()

list(LENGTH services_fichiers n)
regle_verdict("${services_fautes}" "Règle des services enfreinte"
              "Un service rend ou signale ce que l'écran montre ou demande ; l'écran (<domaine>/*_ecran, *_screen, *_dialog) tient les widgets."
              "Règle des services respectée" ${n})
