/*
 * Turns a savings card's operations into numbered lines with a running balance, and lays these out
 * as a passbook PDF. calculer walks the rows once and gives a Carnet; documentCarnet formats its
 * lines, adds the member and card blocks and ends with totaux, and pdfCarnet produces the bytes.
 * The namespace holds no state: each call works from the rows and the ContextePdf it is given. The
 * order of the operations matters, because each balance builds on the one before it.
 */
#include "secteurs/epargne_cartes/carnet_epargne.h"

#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/libelles_codes.h"
#include "core/montants.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"

namespace carnetEpargne {

// Lenient reading, unlike exiger in calculer: what the reader can't take becomes 0 and nothing is
// thrown, so keep it out of sums.
double nombre(const QVariant& v) { return lecteurNombre::valeur(v).value_or(0); }

// A column absent from the row gives an empty text, so a missing telephone or profession prints
// blank. The key is read as Latin-1.
QString texte(const Row& r, const char* cle) { return r.value(QLatin1String(cle)).toString(); }

// Deposit 100, withdrawal 30, fee 5 give running balances 100, 70 and 65, with depots 100,
// retraits 30 and frais 5. An empty list gives no line and zero totals.
Carnet calculer(const Rows& operations) {
  Carnet c;
  double solde = 0;
  int numero = 1;
  for (const Row& op : operations) {
    // The amount is demanded before the kind is tested, so even an operation that changes no total
    // must carry a readable one.
    const QString genre = texte(op, "operation");
    // A balance built on an amount read as 0 would be a wrong balance, not a smaller one.
    const double m = lecteurNombre::exiger(op.value(QStringLiteral("montant")), QStringLiteral("montant"));
    if (genre == QLatin1String("depot")) {
      c.depots += m;
      solde += m;
    } else if (genre == QLatin1String("retrait")) {
      c.retraits += m;
      solde -= m;
    } else if (genre == QLatin1String("frais")) {
      c.frais += m;
      solde -= m;
    }
    // Every operation takes a number and a line. A kind matched by no branch shows its amount
    // beside an unchanged balance.
    c.lignes.append(LigneCarnet{numero++, op, m, solde});
  }
  return c;
}

// The balance comes from the three sums, not from the last line; both apply the same signs, so a
// kind added to calculer must reach Carnet::solde too.
rapportPdf::Paires totaux(const Carnet& carnet, const QString& devise) {
  return {{QStringLiteral("Total dépôts"), montants::formatMontant(carnet.depots, devise)},
          {QStringLiteral("Total retraits"), montants::formatMontant(carnet.retraits, devise)},
          {QStringLiteral("Frais"), montants::formatMontant(carnet.frais, devise)},
          {QStringLiteral("Solde"), montants::formatMontant(carnet.solde(), devise)}};
}

std::unique_ptr<DocumentPdf> document() {
  auto d = rapportPdf::document(QString(), QStringLiteral("MERUVA par Quovane  -  Page %1/%2"));
  d->setCouleurPagination(0x757575);
  return d;
}

std::unique_ptr<BlocPdf> barreTitre(const ContextePdf& c, const QString& titre) {
  return rapportPdf::barreTitre(c.entreprise, c.succursale, titre, c.logo);
}

// entrees is taken by value: the three pairs go onto this copy and the caller's list stays as it
// was.
std::unique_ptr<BlocPdf> blocInfos(const ContextePdf& c, rapportPdf::Paires entrees,
                                   const QDateTime& maintenant) {
  entrees.append({QStringLiteral("Adresse"), c.adresse});
  entrees.append({QStringLiteral("Tél"), c.telephone});
  entrees.append({QStringLiteral("Date"), maintenant.toString(formatsDate::kMomentStockeMinute)});
  return rapportPdf::infos(entrees);
}

// Both blocks are moved into the row, so the caller's pointers are null afterwards.
std::unique_ptr<BlocPdf> deuxBlocs(std::unique_ptr<BlocPdf> gauche, std::unique_ptr<BlocPdf> droite) {
  auto ligne = std::make_unique<LignePdf>(10);
  ligne->colonne(std::move(gauche)).colonne(std::move(droite));
  return ligne;
}

std::unique_ptr<DocumentPdf> documentCarnet(const ContextePdf& c, const Row& membre, const Row& carte,
                                            const Rows& operations) {
  const QString devise = texte(carte, "devise");
  const QString numero = texte(carte, "numero");
  // Computed before any block is built, so an unreadable amount throws out of here with no
  // half-filled document.
  const Carnet carnet = calculer(operations);
  QList<QStringList> lignes;
  for (const LigneCarnet& l : carnet.lignes)
    lignes.append({QString::number(l.numero), texte(l.operation, "date_operation"), numero,
                   libellesCodes::libelleCode(texte(l.operation, "operation")),
                   montants::formatMontant(l.montant, devise), montants::formatMontant(l.solde, devise)});

  auto doc = document();
  doc->ajouterBloc(barreTitre(c, QStringLiteral("Carnet d'épargne")));
  // Trimming drops the joining space when the name or the first name is missing.
  const QString nom = (texte(membre, "nom") + QLatin1Char(' ') + texte(membre, "prenom")).trimmed();
  // The card's stake goes through nombre, so an unreadable one prints as 0, where an unreadable
  // operation amount stops the whole passbook.
  doc->ajouterBloc(deuxBlocs(
      rapportPdf::miniBloc(QStringLiteral("Membre"),
                           {{QStringLiteral("Nom"), nom},
                            {QStringLiteral("Téléphone"), texte(membre, "telephone")},
                            {QStringLiteral("Profession"), texte(membre, "profession")},
                            {QStringLiteral("Adresse"), texte(membre, "adresse")}}),
      rapportPdf::miniBloc(
          QStringLiteral("Carte"),
          {{QStringLiteral("Numéro"), numero},
           {QStringLiteral("Mise"),
            montants::formatMontant(nombre(carte.value(QStringLiteral("mise"))), devise)},
           {QStringLiteral("Période"), texte(carte, "mois") + QLatin1Char(' ') + texte(carte, "annee")},
           {QStringLiteral("Agent"), c.user}})));
  doc->ajouter<EspacePdf>(10);
  // The six columns follow the order of the cells appended to lignes above; adding or moving one
  // means changing both places.
  doc->ajouterBloc(rapportPdf::tableau({{QStringLiteral("N°"), false, 0.5},
                                        {QStringLiteral("Date"), false, 1.2},
                                        {QStringLiteral("Numéro"), false, 1},
                                        {QStringLiteral("Opération"), false, 1},
                                        {QStringLiteral("Montant"), true, 1.4},
                                        {QStringLiteral("Solde"), true, 1.4}},
                                       lignes, 9, 9));
  doc->ajouterBloc(rapportPdf::totaux(totaux(carnet, devise)));
  return doc;
}

QByteArray pdfCarnet(const ContextePdf& c, const Row& membre, const Row& carte, const Rows& operations) {
  return documentCarnet(c, membre, carte, operations)->produire();
}

QString nomCarnet(const Row& carte) { return QStringLiteral("carnet_") + texte(carte, "numero"); }

}  // namespace carnetEpargne
