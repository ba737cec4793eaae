/*
 * Fetches the mobile-money transactions, turns the answer into rows ready to show and search, and
 * prints rows as a PDF. charger posts the form and hands a body that parsed as JSON to lire, which
 * computes each row's search text, shown date and shown amount once. trouve and pdf then work from
 * those stored values and ask the server nothing. A refusal or an unreadable body comes back as
 * text in Chargement::erreur, with no rows.
 */
#include "paiements/transactions_mobile_money.h"

#include <QJsonArray>
#include <QJsonObject>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "impression/polices_pdf.h"
#include "impression/rapport_pdf.h"
#include "impression/tableau_rapide_pdf.h"

namespace transactionsMobileMoney {
namespace {

QString jour(const QString& date) {
  const QDateTime d = QDateTime::fromString(date, formatsDate::kMomentStocke);
  return d.isValid() ? d.toString(formatsDate::kMoment) : date;
}

}  // namespace

QString Transaction::statut() const {
  if (code == QLatin1String("0")) return QStringLiteral("Payé");
  if (code == QLatin1String("1")) return QStringLiteral("Échoué");
  return QStringLiteral("En attente");
}

// Both tests must hold before anything is cut: a shorter number that merely begins with 243 is
// returned whole.
QString Transaction::telephoneNational() const {
  if (telephone.size() == 12 && telephone.startsWith(QLatin1String("243")))
    return QLatin1Char('0') + telephone.mid(3);
  return telephone;
}

// lire flattens each of these into one line of plat, so a value added here becomes searchable
// without touching trouve.
QVariantList Transaction::valeursRecherche() const {
  return {client, telephoneNational(), telephone, reseau, montant};
}

bool Transaction::trouve(const QString& q) const {
  if (q.isEmpty()) return true;
  // A query holding a line break could match the end of one value and the start of the next in the
  // joined text. Each value is therefore tested alone: with "anna" and "0812" side by side,
  // "a\n08" finds nothing.
  if (!q.contains(QLatin1Char('\n'))) return plat.contains(q);
  for (const QString& p : plat.split(QLatin1Char('\n')))
    if (p.contains(q)) return true;
  return false;
}

Chargement lire(const QJsonObject& reponse) {
  Chargement c;
  if (!serveur::status(reponse)) {
    const QString m = serveur::message(reponse).trimmed();
    // The default text keeps erreur from being empty on a refusal; ok() tests just that, so a
    // blank server message would otherwise pass for success.
    c.erreur = m.isEmpty() ? QStringLiteral("Impossible de charger les transactions.") : m;
    return c;
  }
  const QJsonArray data = serveur::data(reponse).toArray();
  c.lignes.reserve(data.size());
  for (const QJsonValue& v : data) {
    const QJsonObject o = v.toObject();
    Transaction t;
    t.id = serveur::texte(o.value(QStringLiteral("TransactionID")));
    t.date = serveur::texte(o.value(QStringLiteral("date")));
    t.client = serveur::texte(o.value(QStringLiteral("nomClient")));
    t.telephone = serveur::texte(o.value(QStringLiteral("Telephone")));
    t.reseau = serveur::texte(o.value(QStringLiteral("modePaiement")));
    // A missing or unreadable amount counts as 0 and the row is kept.
    t.montant = lecteurNombre::valeur(o.value(QStringLiteral("Amount"))).value_or(0);
    t.devise = serveur::texte(o.value(QStringLiteral("CurrencyCode")));
    t.reference = serveur::texte(o.value(QStringLiteral("produit")));
    t.code = serveur::texte(o.value(QStringLiteral("code")));
    t.user = serveur::texte(o.value(QStringLiteral("user")));
    QStringList plats;
    // valeursRecherche reads the fields filled above, so this loop must stay after them.
    for (const QVariant& v : t.valeursRecherche()) plats.append(FiltrePeriode::platValeur(v));
    t.plat = plats.join(QLatin1Char('\n'));
    t.dateAffichee = jour(t.date);
    t.montantAffiche = montants::formatFr(t.montant);
    c.lignes.append(std::move(t));
  }
  return c;
}

QCoro::Task<Chargement> charger(BornesPeriode bornes) {
  const auto& p = PreferencesStore::instance();
  ChampsFormulaire champs{{QStringLiteral("idm"), p.texte(QStringLiteral("idm"))},
                          {QStringLiteral("idsuc"), p.texte(QStringLiteral("idsuc"))}};
  // Both dates are sent or neither is.
  if (!bornes.vides()) {
    champs.append({QStringLiteral("date_debut"), bornes.borneDebut});
    champs.append({QStringLiteral("date_fin"), bornes.borneFin});
  }
  ReponseServeur rep =
      co_await ServeurClient::instance().postFormulaire(kChemin, champs, horloge::delaiMs(kDelaiMs));
  if (!rep.lireJson()) {
    Chargement c;
    c.erreur = rep.texteEchec();
    co_return c;
  }
  co_return lire(rep.json);
}

QByteArray pdf(const QList<Transaction>& lignes, const EntetePdf& e) {
  const QString titre = QStringLiteral("Transactions Mobile Money");
  auto doc = rapportPdf::document(titre, QStringLiteral("Page %1 / %2"), true);
  doc->ajouterBloc(rapportPdf::barreTitre(e.entreprise, e.succursale, titre));
  doc->ajouterBloc(
      rapportPdf::infos({{QStringLiteral("Période"), e.periode},
                         {QStringLiteral("Transactions"), QString::number(lignes.size())},
                         {QStringLiteral("Édité le"), e.moment.toString(formatsDate::kMoment)}}));
  doc->ajouter<EspacePdf>(8);

  QList<LigneTableauRapidePdf> t;
  t.reserve(lignes.size() + 1);
  LigneTableauRapidePdf entete;
  entete.cellules = {QStringLiteral("Date"),      QStringLiteral("Client"),  QStringLiteral("Téléphone"),
                     QStringLiteral("Réseau"),    QStringLiteral("Montant"), QStringLiteral("Devise"),
                     QStringLiteral("Référence"), QStringLiteral("Statut")};
  // Index into s.polices, set below: the header takes the second font.
  entete.police = 1;
  entete.fond = rapportPdf::kMarine;
  entete.texte = Qt::white;
  entete.alignerAGauche = true;
  t.append(std::move(entete));
  int rang = 0;
  for (const Transaction& x : lignes) {
    LigneTableauRapidePdf r;
    r.cellules = {x.dateAffichee,   x.client, x.telephoneNational(), x.reseau,
                  x.montantAffiche, x.devise, x.reference,           x.statut()};
    // Rows are counted from 0 without the header, so the second, fourth and so on get the pale
    // fill.
    if (rang++ % 2) r.fond = rapportPdf::kBleuPale;
    t.append(std::move(r));
  }
  StyleTableauRapidePdf s;
  s.polices = {polices_pdf::police(8.5), polices_pdf::police(9, true)};
  // One entry per column, in the order of the cells: amounts go right, currencies to the centre. A
  // new column needs an entry here, in the header, in each row and in the widths below.
  s.alignements = {AlignementPdf::gauche, AlignementPdf::gauche, AlignementPdf::gauche,
                   AlignementPdf::gauche, AlignementPdf::droite, AlignementPdf::centre,
                   AlignementPdf::gauche, AlignementPdf::gauche};
  s.bordure = QColor(0xD0, 0xD7, 0xE1);
  // This relies on the header having been appended to t before the rows.
  s.repeterPremiereLigne = true;
  s.largeurs = [](double largeur, const std::vector<double>&) {
    return largeursColonnesPdf({{80, 0}, {0, 2}, {85, 0}, {75, 0}, {75, 0}, {45, 0}, {0, 1.6}, {65, 0}},
                               largeur, 0);
  };
  doc->ajouterBloc(tableauRapidePdf(std::move(t), std::move(s)));
  return doc->produire();
}

}  // namespace transactionsMobileMoney
