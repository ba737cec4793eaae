# Shows that RegleCouches.cmake holds: a small tree of domains that keeps the rule passes, and each
# deliberate fault, added to it alone, fails naming it: a widget header or a ui header in core, a
# domain including one it does not use, two domains using each other, a domain declared before one
# it uses. The widget headers are the installed ones the configuration listed.
#   cmake -DDOSSIER=<scratch folder> -DWIDGETS=<widget headers file> -P RegleCouchesEssai.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
set(essai_couches "${CMAKE_CURRENT_LIST_DIR}/RegleCouches.cmake")
if(NOT DOSSIER OR NOT EXISTS "${WIDGETS}")
  message(FATAL_ERROR "DOSSIER ou WIDGETS manquant")
endif()
set(racine "${DOSSIER}/arbre")
set(domaines "${racine}/domaines.cmake")

# Bottom to top, as the configuration writes them.
set(essai_couches_domaines [=[
set(couches_domaines "core;ui;graphiques;stock;sync;hotel")
set(couches_dossier_core "core")
set(couches_usages_core "")
set(couches_dossier_ui "ui")
set(couches_usages_ui "core")
set(couches_dossier_graphiques "ui/graphiques")
set(couches_usages_graphiques "core;ui")
set(couches_dossier_stock "stock")
set(couches_usages_stock "core;ui")
set(couches_dossier_sync "sync")
set(couches_usages_sync "stock")
set(couches_dossier_hotel "secteurs/hotel")
set(couches_usages_hotel "sync;graphiques")
]=])

# Core with Qt GUI and a header GUI shares with the widgets; each domain including what it uses,
# directly or through another, by every spelling of an include.
function(essai_couches_arbre)
  file(REMOVE_RECURSE "${racine}")
  file(WRITE "${domaines}" "${essai_couches_domaines}")
  file(WRITE "${racine}/src/core/base.h"
       "#pragma once\n#include <QObject>\n#include <QtGui/QImage>\n#include <QAction>\n#include <qshortcut.h>\n")
  file(WRITE "${racine}/src/core/base.cpp"
       "#include \"core/base.h\"\n#include \"base.h\"\n// #include <QWidget> stays a comment\n#include \"moc_base.cpp\"\n")
  file(WRITE "${racine}/src/core/schema/etape.cpp" "#include \"../base.h\"\n#include <QtCore/QString>\n")
  file(WRITE "${racine}/src/ui/bouton.h" "#pragma once\n#include <QPushButton>\n#include \"core/base.h\"\n")
  file(WRITE "${racine}/src/ui/graphiques/anneau.h" "#pragma once\n#include \"ui/bouton.h\"\n#include \"../bouton.h\"\n")
  file(WRITE "${racine}/src/stock/stock.h" "#pragma once\n#include <QDialog>\n#include \"ui/bouton.h\"\n")
  file(WRITE "${racine}/src/sync/moteur.cpp"
       "#include \"stock/stock.h\"\n#include \"core/base.h\"\n#include <ui/bouton.h>\n")
  file(WRITE "${racine}/src/secteurs/hotel/sejour.cpp"
       "#include \"sync/moteur.h\"\n#include \"ui/graphiques/anneau.h\"\n#include \"stock/stock.h\"\n")
endfunction()

function(essai_couches_verifier attendu_ok motif)
  regle_essai_verifier("${essai_couches}" ${attendu_ok} "${motif}"
                       DEFINITIONS "RACINE=${racine}" "DOMAINES=${domaines}" "WIDGETS=${WIDGETS}"
                       SAIN "Arbre sain refusé" FAUTIF "Faute de couches acceptée")
endfunction()

essai_couches_arbre()
essai_couches_verifier(TRUE "")

# file | its text | what the refusal names
set(cas
    "src/core/fenetre.h|#pragma once\\n#include <QWidget>\\n|src/core/fenetre.h:2: QWidget (core n'inclut aucun en-tête de widgets)"
    "src/core/dialogue.cpp|#  include <QtWidgets/QDialog>\\n|src/core/dialogue.cpp:1: QtWidgets/QDialog"
    "src/core/tout.cpp|#include <QtWidgets>\\n|src/core/tout.cpp:1: QtWidgets"
    "src/core/libelle.cpp|#include \"core/base.h\"\\n#include <qlabel.h>\\n|src/core/libelle.cpp:2: qlabel.h"
    "src/core/action.cpp|#include <QtWidgets/qaction.h>\\n|src/core/action.cpp:1: QtWidgets/qaction.h"
    "src/core/imprimer.cpp|#include <QPrinter>\\n|src/core/imprimer.cpp:1: QPrinter"
    "src/core/video.h|#include <QVideoWidget>\\n|src/core/video.h:1: QVideoWidget"
    "src/core/theme.cpp|#include \"ui/bouton.h\"\\n|src/core/theme.cpp:1: ui/bouton.h (le domaine core n'utilise pas ui)"
    "src/core/schema/etape2.cpp|\\n#include \"../../ui/graphiques/anneau.h\"\\n|src/core/schema/etape2.cpp:2: ../../ui/graphiques/anneau.h (le domaine core n'utilise pas graphiques)"
    "src/stock/avis.cpp|#include \"stock/stock.h\"\\n#include \"sync/moteur.h\"\\n|src/stock/avis.cpp:2: sync/moteur.h (le domaine stock n'utilise pas sync)"
    "src/stock/chambre.cpp|#include <secteurs/hotel/sejour.h>\\n|le domaine stock n'utilise pas hotel"
    "src/ui/graphiques/barres.cpp|#include \"stock/stock.h\"\\n|le domaine graphiques n'utilise pas stock")
regle_essai_cas(RACINE "${racine}" PREPARER essai_couches_arbre VERIFIER essai_couches_verifier SEPARATEUR "|"
                CAS ${cas})

# The declarations themselves: two domains using each other, and a domain declared before one it uses.
# Each: text of the sound declarations | what replaces it (~ for a semicolon) | what the refusal names.
set(essai_couches_fautes
    "usages_stock \"core~ui\"|usages_stock \"core~ui~sync\"|meruva_stock utilise sync, déclaré après lui"
    "stock~sync~hotel|stock~hotel~sync|meruva_hotel utilise sync, déclaré après lui")
foreach(c IN LISTS essai_couches_fautes)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 avant)
  list(GET parts 1 apres)
  list(GET parts 2 motif)
  string(REPLACE "~" ";" avant "${avant}")
  string(REPLACE "~" ";" apres "${apres}")
  essai_couches_arbre()
  string(REPLACE "${avant}" "${apres}" texte "${essai_couches_domaines}")
  if(texte STREQUAL essai_couches_domaines)
    message(FATAL_ERROR "Cas sans effet : « ${avant} » n'est pas dans les déclarations")
  endif()
  file(WRITE "${domaines}" "${texte}")
  essai_couches_verifier(FALSE "${motif}")
endforeach()
file(REMOVE_RECURSE "${racine}")
message(STATUS "Règle des couches : l'arbre sain passe, chaque faute est nommée")
