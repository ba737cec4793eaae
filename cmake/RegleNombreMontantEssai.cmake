# Shows that RegleNombreMontant.cmake holds: a small tree whose amounts go through montants, whose counts
# and unshown numbers are written plainly, passes; each amount written by QString::number in a file
# that shows or prints, added to it alone, fails naming its file, line and name; an allowed entry whose
# line is gone fails too.
#   cmake -DDOSSIER=<scratch folder> -P RegleNombreMontantEssai.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
set(essai_rnm "${CMAKE_CURRENT_LIST_DIR}/RegleNombreMontant.cmake")
if(NOT DOSSIER)
  message(FATAL_ERROR "DOSSIER manquant")
endif()
set(racine "${DOSSIER}/nombres_montants")
set(permis "${racine}/permis.txt")

set(essai_rnm_ecran [=[
#include <QLabel>
void Ecran::dessiner() {
  _total->setText(montants::formatMontant(total, devise, QStringLiteral(" ")));
  _compte->setText(QString::number(lignes.size()) + QStringLiteral(" ligne(s)"));
  _produits->setText(QString::number(_totalProduits));
  _points->setText(QString::number(fid.totalPoint));
  // QString::number(montant, 'f', 2) in a comment is only read by people
  const QString cle = QString::number(pv, 'g', 17);  // allowed below
}
]=])
# A service that shows nothing: the number it sends to the server is no amount a user reads.
set(essai_rnm_service [=[
#include <QJsonObject>
QJsonObject corps() { return {{QStringLiteral("montant"), QString::number(montant, 'f', 2)}}; }
]=])

function(essai_rnm_sain)
  file(REMOVE_RECURSE "${racine}")
  file(WRITE "${racine}/src/vente/ventes_screen.cpp" "${essai_rnm_ecran}")
  file(WRITE "${racine}/src/vente/envoi_ventes.cpp" "${essai_rnm_service}")
  file(WRITE "${racine}/src/core/montants.cpp" "QString formatFixe(double valeur) { return QString::number(valeur, 'f', 2)\; }\n")
  file(WRITE "${permis}" "src/vente/ventes_screen.cpp|QString::number(pv, 'g', 17)|a grouping key, never shown\n")
endfunction()

function(essai_rnm_verifier attendu_ok motif)
  regle_essai_verifier("${essai_rnm}" ${attendu_ok} "${motif}" DEFINITIONS "RACINE=${racine}" "PERMIS=${permis}"
                       SAIN "Arbre sain refusé" FAUTIF "Montant écrit par QString::number accepté")
endfunction()

essai_rnm_sain()
essai_rnm_verifier(TRUE "")

# file | its text | what the refusal names
set(cas
    "src/caisse/caisse_screen.cpp|\\n  _l->setText(QString::number(montant, 'f', 2))~\\n|src/caisse/caisse_screen.cpp:2: montant « montant »"
    "src/recus/recu_a4.cpp|  t = QStringLiteral(\"Total : \") + QString::number(_totalTTC)~|src/recus/recu_a4.cpp:1: montant « _totalTTC »"
    "src/secteurs/hotel/loyers_pdf.cpp|  c << QString::number(r.value(QStringLiteral(\"loyer\")).toDouble(), 'f', 0)~|src/secteurs/hotel/loyers_pdf.cpp:1: montant « loyer »"
    "src/produits/prix_gros.cpp|#include <QLineEdit>\\n  champ->setText(QString::number(*prixGros, 'f', 2))~|src/produits/prix_gros.cpp:2: montant « prixGros »"
    "src/clients/journal_client.cpp|#include \"ui/libelle.h\"\\n  a = QString::number(n) + QString::number(l.pv)~|src/clients/journal_client.cpp:2: montant « pv »"
    "src/secteurs/ecole/feuille_frais.cpp|  x = QString::number(montantDu)~|src/secteurs/ecole/feuille_frais.cpp:1: montant « montantDu »")
regle_essai_cas(RACINE "${racine}" PREPARER essai_rnm_sain VERIFIER essai_rnm_verifier SEPARATEUR "|" CAS ${cas})

# An allowed place whose line went away is reported, so the list stays the reviewed truth.
essai_rnm_sain()
file(APPEND "${permis}" "src/vente/ventes_screen.cpp|QString::number(remise)|a line removed since\n")
essai_rnm_verifier(FALSE "entrée permise qui ne trouve plus sa ligne : src/vente/ventes_screen.cpp|QString::number(remise)")
# An allowed place without its reason is refused.
essai_rnm_sain()
file(WRITE "${permis}" "src/vente/ventes_screen.cpp|QString::number(pv, 'g', 17)|\n")
essai_rnm_verifier(FALSE "Entrée permise sans raison")
file(REMOVE_RECURSE "${racine}")
message(STATUS "Montants et QString::number : l'arbre sain passe, chaque montant écrit à la main est nommé")
