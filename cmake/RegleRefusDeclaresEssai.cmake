# Shows that RegleRefusDeclares.cmake holds: a refusal in a declaration's own words, one whose function
# goes through a declaration, a label, a duplicate reference, a column's name, a comment and an allowed
# line pass; each refusal of a done or exceeded shape without a declaration, added alone to a small
# tree, fails naming its file and line, however its statement is laid out. An allowance without its
# why, an allowance whose line is gone and a tree without the declarations' lists fail too.
#   cmake -DDOSSIER=<scratch folder> -P RegleRefusDeclaresEssai.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
set(essai_rrd "${CMAKE_CURRENT_LIST_DIR}/RegleRefusDeclares.cmake")
if(NOT DOSSIER)
  message(FATAL_ERROR "DOSSIER manquant")
endif()
set(racine "${DOSSIER}/arbre_refus_declares")
set(permis "${DOSSIER}/refus_permis.txt")

set(essai_sain [=[
void payer(Executor& ex, const QString& iu) {
  if (!ex.rawQuery(QStringLiteral("SELECT 1 FROM cartes WHERE iu = ? AND fait = 1"), {iu}).isEmpty())
    throw ErreurMeruva(QStringLiteral("Carte déjà clôturée : elle a déjà été payée."));
}
QString regler(double m, const QString& d) {
  if (m > reste) return QStringLiteral("Paiement refusé : il dépasse ce qui reste dû sur la facture");
  return {};
}
QCoro::Task<> vendre(const Row& siege) {
  const auto tenu = uneFois::tenuePar(*e, lignes, siege);
  if (tenu) throw ErreurMeruva(QStringLiteral("Le siège est déjà occupé."));
  co_return;
}
void recapituler(QList<Ligne>& lignes) {
  lignes.append({QStringLiteral("Acompte déjà versé (réservation)"), -acompte, devise});
  if (!ex.rawQuery(QStringLiteral("SELECT 1 FROM cartes WHERE numero = ?"), {n}).isEmpty())
    throw ErreurMeruva(QStringLiteral("Ce numéro de carte existe déjà."));
  if (pris) throw ErreurMeruva(QStringLiteral("Ce numéro de téléphone est déjà utilisé par un autre compte."));
  // throw ErreurMeruva(QStringLiteral("Membre déjà pointé")) in a comment is only read by people
  return {{"vente_stock_insuffisant", nonSiVide(x)}};
  if (d < 0) return refus(QStringLiteral("le montant doit dépasser zéro."));
  const QString libelle = QStringLiteral("Déjà facturé (") + numero + QLatin1Char(')');
  for (const Row& f : factures) lignes.append({libelle, -total, devise});
}
class Ventes {
  static const QString kDepasse;  // "Quantité dépasse le stock disponible"
};
]=])

function(essai_rrd_verifier attendu_ok motif)
  regle_essai_verifier("${essai_rrd}" ${attendu_ok} "${motif}" DEFINITIONS "RACINE=${racine}" "PERMIS=${permis}"
                       SAIN "Code sain refusé" FAUTIF "Refus sans déclaration accepté")
endfunction()

function(essai_rrd_arbre_sain)
  file(REMOVE_RECURSE "${racine}")
  file(WRITE "${racine}/src/core/une_fois.cpp" "      {.nom = kRetraitCarte,\n       .dejaFait = \"Carte déjà clôturée\",\n")
  file(WRITE "${racine}/src/core/plafonds.cpp"
       "       .depasse = \"Paiement refusé : il dépasse ce qui reste dû sur la facture\",\n")
  file(WRITE "${racine}/src/secteurs/x/sain.cpp" "${essai_sain}")
  file(WRITE "${permis}" "src/secteurs/x/sain.cpp|le montant doit dépasser zéro|a typed value\n")
endfunction()

essai_rrd_arbre_sain()
essai_rrd_verifier(TRUE "")

set(cas
    # Once per thing and day, decided by a count of the firm's rows.
    "src/secteurs/salle/a.cpp#void pointer(Executor& ex) {\n  if (ex.rawQuery(QStringLiteral(\"SELECT COUNT(*) AS n FROM presences WHERE iu_abonne = ?\"), {iu})\n          .first().value(\"n\").toInt() > 0)\n    throw ErreurMeruva(QStringLiteral(\"Membre déjà pointé aujourd'hui.\"))~\n}#src/secteurs/salle/a.cpp:4: refus \"Membre déjà pointé aujourd'hui.\" sans déclaration"
    # Ceilings: a balance, a stock, a bed.
    "src/secteurs/b.cpp#QString retirer(double m) {\n  if (m > solde) return QStringLiteral(\"Le retrait dépasse le solde du compte.\")~\n}#src/secteurs/b.cpp:2: refus \"Le retrait dépasse le solde du compte.\""
    "src/vente/c.cpp#  if (stock < q) Avis::erreur(QStringLiteral(\"Stock insuffisant pour cette vente.\"), 4000, window())~#src/vente/c.cpp:1: refus \"Stock insuffisant pour cette vente.\""
    "src/secteurs/hopital/d.h#  static const QString m = QStringLiteral(\"Ce lit n'est plus disponible.\")~\n  throw RefusHopital(m)~#src/secteurs/hopital/d.h:1: refus \"Ce lit n'est plus disponible.\""
    # Named first, then refused with.
    "src/vente/i.cpp#void ajouter() {\n  const QString texte = QStringLiteral(\"Stock insuffisant pour cette vente.\")~\n  Avis::erreur(texte, 4000, window())~\n}#src/vente/i.cpp:2: refus \"Stock insuffisant pour cette vente.\""
    "src/vente/j.cpp#const QString Ventes::kDepasse = QStringLiteral(\"Quantité dépasse le stock disponible\")~#src/vente/j.cpp:1: refus \"Quantité dépasse le stock disponible\""
    # A statement over several lines, the refusal on a line of its own.
    "src/secteurs/transport/e.cpp#void choisir() {\n  et::message(this,\n              QStringLiteral(\"Le siège \") + nom +\n                  QStringLiteral(\" est déjà occupé\"),\n              true)~\n}#src/secteurs/transport/e.cpp:4: refus \" est déjà occupé\""
    # Handed to a check whose failure stops the operation.
    "src/secteurs/hotel/f.cpp#  if (!co_await _chambreLibre(\n          numero, debut, fin, QStringLiteral(\"Créneau déjà pris (\"),\n          QStringLiteral(\").\")))\n    co_return~#src/secteurs/hotel/f.cpp:2: refus \"Créneau déjà pris (\""
    # A declaration named in another function excuses nothing.
    "src/secteurs/g.cpp#void prendre() {\n  uneFois::prendre(d)~\n}\nvoid reserver() {\n  throw ErreurMeruva(QStringLiteral(\"Place déjà réservée.\"))~\n}#src/secteurs/g.cpp:5: refus \"Place déjà réservée.\""
    # A document's number given once by the firm, found taken, however it is said; shown, then stopped.
    "src/proforma/k.cpp#  if (n > 0) co_return RefusValidation{QStringLiteral(\"Numéro existant\"), kTexte}~#src/proforma/k.cpp:1: refus \"Numéro existant\""
    "src/proforma/l.h#inline const QString kExiste = QStringLiteral(\"Ce numéro de facture existe déjà.\")~#src/proforma/l.h:1: refus \"Ce numéro de facture existe déjà.\""
    "src/depenses/m.cpp#void enregistrer() {\n  if (numeroExiste(n)) {\n    co_await informer(this, QStringLiteral(\"Numéro de bon déjà utilisé\"), texte)~\n    co_return~\n  }\n}#src/depenses/m.cpp:3: refus \"Numéro de bon déjà utilisé\""
    # A declared text further in the refusal is no declaration.
    "src/secteurs/h.cpp#  throw ErreurMeruva(QStringLiteral(\"Retrait refusé : Carte déjà clôturée\"))~#src/secteurs/h.cpp:1: refus \"Retrait refusé : Carte déjà clôturée\"")
regle_essai_cas(RACINE "${racine}" PREPARER essai_rrd_arbre_sain VERIFIER essai_rrd_verifier SEPARATEUR "#" CAS ${cas})

# The allowances: each needs its why, and one whose line is gone is named.
essai_rrd_arbre_sain()
file(APPEND "${permis}" "src/secteurs/x/sain.cpp|Acompte déjà versé|\n")
essai_rrd_verifier(FALSE "Entrée permise sans raison")
essai_rrd_arbre_sain()
file(APPEND "${permis}" "src/secteurs/x/sain.cpp|Séjour déjà clôturé|a line removed since\n")
essai_rrd_verifier(FALSE "entrée permise qui ne trouve plus sa ligne : src/secteurs/x/sain.cpp|Séjour déjà clôturé")
# Without the lists there is nothing to pass a refusal by.
essai_rrd_arbre_sain()
file(REMOVE "${racine}/src/core/plafonds.cpp")
essai_rrd_verifier(FALSE "Liste des déclarations absente : src/core/plafonds.cpp")
file(REMOVE_RECURSE "${racine}")
file(REMOVE "${permis}")
message(STATUS "Refus déclarés : le code sain passe, chaque refus sans déclaration est nommé")
