# Shows that RegleSigles.cmake holds: names that say what they do, capitals of other words, allowed
# words and initials inside texts or comments pass; each name ending in its own file's initials, added
# alone to a small tree (under src/ or tests/), fails naming its file, line and name.
#   cmake -DDOSSIER=<scratch folder> -P RegleSiglesEssai.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
set(essai_rs "${CMAKE_CURRENT_LIST_DIR}/RegleSigles.cmake")
if(NOT DOSSIER)
  message(FATAL_ERROR "DOSSIER manquant")
endif()
set(racine "${DOSSIER}/arbre_sigles")
set(permis "${DOSSIER}/sigles_permis.txt")

# In credit_documents.cpp: CD would be its initials.
set(essai_sain [=[
namespace creditDocuments {
StylePdf styleTexte(double taille) { return StylePdf{taille}; }
QString montantUSD(double v);  // U, S, D are not its initials
QString nom() { return QStringLiteral("styleCD"); }  // styleCD in a text, or a comment
const char* c = "a\"b"; QString d = R"(x"styleCD)";
}  // namespace creditDocuments
]=])
# T and C are this one's initials, and TTC a word of the list.
set(essai_permis [=[
double totalTTC(double ht) { return ht; }
]=])

function(essai_rs_verifier attendu_ok motif)
  regle_essai_verifier("${essai_rs}" ${attendu_ok} "${motif}" DEFINITIONS "RACINE=${racine}" "PERMIS=${permis}"
                       SAIN "Code sain refusé" FAUTIF "Nom fini par les initiales de son fichier accepté")
endfunction()

function(essai_rs_arbre_sain)
  file(REMOVE_RECURSE "${racine}")
  file(WRITE "${racine}/src/clients/credit_documents.cpp" "${essai_sain}")
  file(WRITE "${racine}/tests/caisse/test_caisse_panier.cpp" "${essai_permis}")
  file(WRITE "${permis}" "# essai\nTTC|toutes taxes comprises\n")
endfunction()

essai_rs_arbre_sain()
essai_rs_verifier(TRUE "")

# Off the list, the word is refused like any initials; on it without its why, the rule stops.
file(WRITE "${permis}" "HT|hors taxes\n")
essai_rs_verifier(FALSE "tests/caisse/test_caisse_panier.cpp:1: totalTTC")
file(WRITE "${permis}" "TTC|\n")
essai_rs_verifier(FALSE "Sigle permis sans raison")

set(cas
    "src/clients/credit_documents.cpp#StylePdf styleCD(double t)~\\n#src/clients/credit_documents.cpp:1: styleCD"
    "src/clients/tickets_restaurant.h#\\n// a comment\\nstruct LigneTR {}~\\n#src/clients/tickets_restaurant.h:3: LigneTR"
    "src/a/ventes_rired_client_screen.cpp#x = 1~ void journalVRCl()~\\n#ventes_rired_client_screen.cpp:1: journalVRCl"
    "src/a/bon_historique_screen.cpp#QRect carteHB(const QRect& c)~\\n#bon_historique_screen.cpp:1: carteHB"
    "tests/location/biens_location_screen_test.cpp#\\nQDialog* d = attendreDialogueBL(\"x\")~\\n#tests/location/biens_location_screen_test.cpp:2: attendreDialogueBL")
regle_essai_cas(RACINE "${racine}" PREPARER essai_rs_arbre_sain VERIFIER essai_rs_verifier SEPARATEUR "#" CAS ${cas})
file(REMOVE "${permis}")
message(STATUS "Sigles de fichier : le code sain passe, chaque nom fini par les initiales de son fichier est nommé")
