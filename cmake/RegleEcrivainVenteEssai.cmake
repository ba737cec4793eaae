# Shows that RegleEcrivainVente.cmake holds: the writer's and the count's own files and the calls of
# other files pass, and each twin type, writer function or count, added alone to a small tree, fails
# naming its file, line and name.
#   cmake -DDOSSIER=<scratch folder> -P RegleEcrivainVenteEssai.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
set(essai_rev "${CMAKE_CURRENT_LIST_DIR}/RegleEcrivainVente.cmake")
if(NOT DOSSIER)
  message(FATAL_ERROR "DOSSIER manquant")
endif()
set(racine "${DOSSIER}/arbre_ecrivain_vente")

set(essai_ecrivain [=[
struct SaisieVente {};
namespace ecritureVente {
QStringList consommerPanier(const Vente& v) { return {}; }
void ecrireConsultation(const Vente& v) {}
void tenirCompteClient(const Vente& v, Client trouve) {}
ColonnesFinalisation fichePatient(const Regles& regles, const MontantsVente& m) { return {}; }
}
]=])
set(essai_appelant [=[
ResultatVente enregistrer(const PreferencesVente& p, const SaisieVente& s) {
  // void ecrireConsultation(VenteCaisse& v) in a comment is only read by people
  const QStringList produits = ecritureVente::consommerPanier(v);
  ecritureVente::ecrireConsultation(ecriture);
  if (clientele) ecritureVente::tenirCompteClient(ecriture, trouve);
  else tenirCompteClient(ecriture, trouve);
  return ficheFinalisation(x);
}
struct PreferencesSession {};
struct MontantsFinalisationHotel {};
ComptageVentes lireNombreVentes;
void Ecran::ouvrir() {
  lancerTache(lireNombreVentes(), QStringLiteral("Comptage"));
  if (self) co_await lireNombreVentes();
  lireNombreVentes();
  e->lireNombreVentes();
}
]=])

function(essai_rev_verifier attendu_ok motif)
  regle_essai_verifier("${essai_rev}" ${attendu_ok} "${motif}" DEFINITIONS "RACINE=${racine}"
                       SAIN "Code sain refusé" FAUTIF "Écriture de vente dédoublée acceptée")
endfunction()

function(essai_rev_arbre_sain)
  file(REMOVE_RECURSE "${racine}")
  file(WRITE "${racine}/src/vente/ecriture_vente.cpp" "${essai_ecrivain}")
  file(WRITE "${racine}/src/vente/ecriture_vente.h" "struct MontantsVente {}\;\n")
  file(WRITE "${racine}/src/caisse/finalisation_caisse.cpp" "${essai_appelant}")
  file(WRITE "${racine}/src/core/comptage_ventes.cpp" "QCoro::Task<> ComptageVentes::lireNombreVentes() const {}\n")
endfunction()

essai_rev_arbre_sain()
essai_rev_verifier(TRUE "")

set(cas
    "src/caisse/a.h#\\nstruct SaisieCaisse {~#src/caisse/a.h:2: type de vente « SaisieCaisse »"
    "src/caisse/b.h#using ResultatFinalisation = ResultatVente~#src/caisse/b.h:1: type de vente « ResultatFinalisation »"
    "src/secteurs/hopital/c.cpp#\\n\\nQStringList consommerPanierHopital(Vente& v) {#src/secteurs/hopital/c.cpp:3: « consommerPanierHopital »"
    "src/caisse/d.cpp#static void ecrireConsultation(VenteCaisse& v, const QString& id) {#src/caisse/d.cpp:1: « ecrireConsultation »"
    "src/caisse/e.cpp#  ColonnesFinalisation ligneConsultationFinalisation(const MontantsVente& m,#src/caisse/e.cpp:1: « ligneConsultationFinalisation »"
    "src/f.h#void tenirCompteClient(Vente& v, int parNom, int parTel)~#src/f.h:1: « tenirCompteClient »"
    "src/secteurs/hotel/g.cpp#\nQCoro::Task<> EcranHotel::lireNombreVentes() {#src/secteurs/hotel/g.cpp:2: « lireNombreVentes »"
    "src/vente/h.h#  QCoro::Task<> lireNombreVentes()~#src/vente/h.h:1: « lireNombreVentes »"
    "src/vente/ecriture_vente.cpp#void lireNombreVentes() {}#src/vente/ecriture_vente.cpp:1: « lireNombreVentes »")
regle_essai_cas(RACINE "${racine}" PREPARER essai_rev_arbre_sain VERIFIER essai_rev_verifier SEPARATEUR "#" CAS ${cas})
message(STATUS "Écrivain de vente : le code sain passe, chaque double est nommé")
