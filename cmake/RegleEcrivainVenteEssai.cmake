# Shows that RegleEcrivainVente.cmake holds: the writer's and the count's own files, the calls of other
# files, an open basket line and an allowed line pass, and each twin type, writer function, count or
# hand-written sale row, added alone to a small tree, fails naming its file, line and name.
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
  regle_essai_verifier("${essai_rev}" ${attendu_ok} "${motif}" DEFINITIONS "RACINE=${racine}" "PERMIS=${racine}/permis.txt"
                       SAIN "Code sain refusé" FAUTIF "Écriture de vente dédoublée acceptée")
endfunction()

function(essai_rev_arbre_sain)
  file(REMOVE_RECURSE "${racine}")
  file(WRITE "${racine}/src/vente/ecriture_vente.cpp" "${essai_ecrivain}")
  file(WRITE "${racine}/src/vente/ecriture_vente.h" "struct MontantsVente {}\;\n")
  file(WRITE "${racine}/src/caisse/finalisation_caisse.cpp" "${essai_appelant}")
  file(WRITE "${racine}/src/core/comptage_ventes.cpp" "QCoro::Task<> ComptageVentes::lireNombreVentes() const {}\n")
  # Updates of sale lines that close no basket, and the writer's own closing.
  file(WRITE "${racine}/src/caisse/panier_caisse.cpp"
       "t.rawUpdate(QStringLiteral(\"UPDATE ventes SET pv = pv * ?1, devise = ?2 WHERE status = 3 AND facture = ?6\"))~\n"
       "tx.rawUpdate(QStringLiteral(\"UPDATE ventes SET status = '0', etat = 'no' WHERE client = ? AND status = '5'\"))~\n"
       "db.insert(QStringLiteral(\"clients\"), fiche)~\n")
  file(WRITE "${racine}/src/vente/ecriture_vente.cpp"
       "${essai_ecrivain}v.t.rawUpdate(QStringLiteral(\"UPDATE ventes SET status = ?, client = ? WHERE status = ? AND facture = ?\"))~\n")
  file(WRITE "${racine}/src/secteurs/x/ancien.cpp" "t.rawUpdate(QStringLiteral(\"UPDATE ventes SET status = 0 WHERE status = 3\"))~\n")
  # An open basket line, another table of the same word, a client screen that sells nothing, and an
  # allowed sale line.
  file(WRITE "${racine}/src/vente/panier.cpp" [=[
void ajouter(Executor& t, const Row& produit) {
  Row l = produit;
  l.insert(QStringLiteral("status"), 3);
  t.insert(QStringLiteral("ventes"), DatabaseService::filtrerColonnes(t, QStringLiteral("ventes"), l));
}
void abonner(Executor& t) { t.insert(prefixe + QStringLiteral("salle_ventes"), {{"status", 0}}); }
]=])
  file(WRITE "${racine}/src/clients/fiche.cpp" "t.insert(QStringLiteral(\"clients\"), fiche)~\n")
  file(WRITE "${racine}/src/sync/recues.cpp" "InsertionGroupee bloc(tx, QStringLiteral(\"ventes\"), colonnes)~\n")
  file(WRITE "${racine}/permis.txt" "src/secteurs/x/ancien.cpp|UPDATE ventes SET status = 0|kept for the trial\n"
       "src/sync/recues.cpp|InsertionGroupee bloc|received as sold elsewhere\n")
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
    "src/vente/ecriture_vente.cpp#void lireNombreVentes() {}#src/vente/ecriture_vente.cpp:1: « lireNombreVentes »"
    "src/vente/a.cpp#t.rawUpdate(QStringLiteral(\"UPDATE ventes SET status = 0, heure = ? \"\n  \"WHERE idm = ? AND status = ? AND facture = ?\"))~#src/vente/a.cpp:1: clôture du panier"
    "src/vente/b.cpp#\nt.rawUpdate(QStringLiteral(\"update ventes set client = ?, status = 5 \") + QStringLiteral(\"where tableid = ? and status = 3\"))~#src/vente/b.cpp:2: clôture du panier"
    "src/secteurs/c.cpp#const Row r{{\"nature\", QStringLiteral(\"Remise\")}, {\"remise\", x}}~#src/secteurs/c.cpp:1: ligne « Remise »"
    "src/secteurs/d.cpp#t.rawUpdate(\"UPDATE ventes SET status = 5 WHERE status = 3\")~\nt.insert(QStringLiteral(\"journaliers\"), ligne)~#src/secteurs/d.cpp:2: ligne « journaliers »"
    "src/secteurs/x/ancien.cpp#t.rawUpdate(QStringLiteral(\"UPDATE ventes SET status = 0 WHERE status = 3\"))~\nt.rawUpdate(QStringLiteral(\"UPDATE ventes SET status = 5 WHERE status = 3\"))~#src/secteurs/x/ancien.cpp:2: clôture du panier"
    # A paid line and its client written by hand, as a sector once did: each is found.
    "src/secteurs/salon/l.cpp#db.transaction([&](Executor& t) {\n  t.insert(QStringLiteral(\"ventes\"), l, Conflit::Replace)~\n})~#src/secteurs/salon/l.cpp:2: ligne « ventes » d'une vente close"
    "src/secteurs/salon/l.cpp#  if (nouveau)\n    t.insert(QStringLiteral(\"clients\"),\n             {{QStringLiteral(\"client\"), nom}}, Conflit::Replace)~\n  t.insert(QStringLiteral(\"ventes\"), l)~#src/secteurs/salon/l.cpp:2: ligne « clients »"
    # Raw SQL, the table by its literal, across joined literals, or by a name.
    "src/secteurs/a.cpp#t.rawInsert(QStringLiteral(\"INSERT OR REPLACE INTO \"\n  \"ventes (produit, status) VALUES (?, '0')\"), {p})~#src/secteurs/a.cpp:1: ligne « ventes »"
    "src/secteurs/b.cpp#\nt.execute(\"INSERT INTO \" + tablesHotel::kVentes + \" (produit) VALUES (?)\", {p})~#src/secteurs/b.cpp:2: ligne « ventes »"
    # Through a helper, or a constant that names the table.
    "src/secteurs/c.cpp#void payer(Executor& tx) {\n  insererLigne(tx, tablesHotel::kVentes, ligne)~\n}#src/secteurs/c.cpp:2: ligne « ventes »"
    "src/secteurs/d.cpp#auto bloc = tx.insertionEnBloc(kVentes(), colonnes)~#src/secteurs/d.cpp:1: ligne « ventes »"
    "src/secteurs/e.cpp#x.insert(\n    QStringLiteral(\"ventes\"),\n    ligne)~#src/secteurs/e.cpp:1: ligne « ventes »"
    # Status 3 in another function excuses nothing; a day-book line beside a closed line is the writer's.
    "src/secteurs/f.cpp#Row panier() {\n  return {{\"status\", 3}}~\n}\nvoid vendre(Executor& t) {\n  t.insert(QStringLiteral(\"ventes\"), {{\"status\", 0}})~\n}#src/secteurs/f.cpp:5: ligne « ventes »"
    "src/secteurs/g.cpp#t.insert(QStringLiteral(\"ventes\"), l)~\nt.insert(QStringLiteral(\"journaliers\"), j)~#src/secteurs/g.cpp:2: ligne « journaliers »")
regle_essai_cas(RACINE "${racine}" PREPARER essai_rev_arbre_sain VERIFIER essai_rev_verifier SEPARATEUR "#" CAS ${cas})
message(STATUS "Écrivain de vente : le code sain passe, chaque double est nommé")
