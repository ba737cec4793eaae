# Shows that RegleServices.cmake holds: a small tree whose services keep to core, their domain and
# Qt's non-widget modules passes, beside screens holding widgets (one of them named with "service"),
# and each deliberate fault, added to it alone, fails naming its file and line. The widget headers
# are the installed ones the configuration listed.
#   cmake -DDOSSIER=<scratch folder> -DWIDGETS=<widget headers file> -P RegleServicesEssai.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
set(essai_services "${CMAKE_CURRENT_LIST_DIR}/RegleServices.cmake")
if(NOT DOSSIER OR NOT EXISTS "${WIDGETS}")
  message(FATAL_ERROR "DOSSIER ou WIDGETS manquant")
endif()
set(racine "${DOSSIER}/arbre_services")

# A service with GUI, network and core headers, one header Qt GUI shares with the widgets, its own
# domain's header, and QWidget only in comments, texts and longer names; screens as they like.
function(essai_services_arbre)
  file(REMOVE_RECURSE "${racine}")
  file(WRITE "${racine}/src/ui/avis.h" "#pragma once\n#include <QWidget>\n")
  file(WRITE "${racine}/src/stock/stock_service.h"
       "#pragma once\n#include <QObject>\n#include <QtGui/QImage>\n#include <QAction>\n#include \"core/types.h\"\n"
       "// The screen (a QWidget) shows what this returns.\nclass StockService : public QObject {\n"
       "  Q_SIGNAL void stockChange(QString texte);\n};\n")
  file(WRITE "${racine}/src/stock/stock_service.cpp"
       "#include \"stock/stock_service.h\"\n#include \"stock_service.h\"\n#include <QNetworkReply>\n"
       "/* Never a QWidget\n * here either. */\n"
       "const char* kNom = \"QWidget\";\nint QWidgetsVus = 0;\n// #include <QDialog> stays a comment\n")
  file(WRITE "${racine}/src/stock/stock_ecran.cpp"
       "#include <QDialog>\n#include \"ui/avis.h\"\n#include \"stock/stock_service.h\"\nvoid montrer(QWidget* w);\n")
  file(WRITE "${racine}/src/secteurs/salon/vente_service_salon_screen.cpp"
       "#include <QWidget>\n#include \"ui/avis.h\"\nQWidget* ecranSalon();\n")
  file(WRITE "${racine}/src/secteurs/abonnements/dashboard_service_abonnement.h"
       "#pragma once\n#include <QWidget>\nclass DashboardServiceAbonnement : public QWidget {};\n")
endfunction()

function(essai_services_verifier attendu_ok motif)
  regle_essai_verifier("${essai_services}" ${attendu_ok} "${motif}"
                       DEFINITIONS "RACINE=${racine}" "WIDGETS=${WIDGETS}"
                       SAIN "Arbre sain refusé" FAUTIF "Widget dans un service accepté")
endfunction()

essai_services_arbre()
essai_services_verifier(TRUE "")

# file | its text | what the refusal names
set(cas
    "src/stock/vente_service.h|#pragma once\\n#include <QWidget>\\n|src/stock/vente_service.h:2: QWidget (en-tête de widgets)"
    "src/stock/vente_service.cpp|#  include <QtWidgets/QDialog>\\n|src/stock/vente_service.cpp:1: QtWidgets/QDialog"
    "src/stock/tout_service.cpp|#include <QtWidgets>\\n|src/stock/tout_service.cpp:1: QtWidgets"
    "src/stock/libelle_service.cpp|#include \"core/types.h\"\\n#include <qlabel.h>\\n|src/stock/libelle_service.cpp:2: qlabel.h"
    "src/stock/imprimer_service.cpp|#include <QPrinter>\\n|src/stock/imprimer_service.cpp:1: QPrinter"
    "src/stock/fichier_service.cpp|#include <QFileDialog>\\n|src/stock/fichier_service.cpp:1: QFileDialog"
    "src/secteurs/hotel/chambre_service.cpp|\\n#include \"ui/avis.h\"\\n|src/secteurs/hotel/chambre_service.cpp:2: ui/avis.h (en-tête de src/ui)"
    "src/secteurs/hotel/sejour_service.cpp|#include \"../../ui/avis.h\"\\n|src/secteurs/hotel/sejour_service.cpp:1: ../../ui/avis.h"
    "src/stock/ecran_service.h|#pragma once\\nclass QWidget~\\n|src/stock/ecran_service.h:2: QWidget (un service ne prend ni ne montre de widget)"
    "src/stock/choix_service.h|#pragma once\\n\\n  static void choisir(QWidget* parent)~ // a parent\\n|src/stock/choix_service.h:3: QWidget"
    "src/stock/pointeur_service.cpp|QPointer<QWidget> ecran~\\n|src/stock/pointeur_service.cpp:1: QWidget")
regle_essai_cas(RACINE "${racine}" PREPARER essai_services_arbre VERIFIER essai_services_verifier SEPARATEUR "|"
                CAS ${cas})
message(STATUS "Règle des services : l'arbre sain passe, chaque widget dans un service est nommé")
