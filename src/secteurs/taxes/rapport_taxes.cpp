/*
 * Produces the tax collection report as PDF bytes, from the server's figures or from the local
 * tables. produire chooses the path: online it awaits lireEnLigne, then hands the layout to a
 * worker; locally a single worker job runs lireLocal and then pdf. Both paths fill the same
 * RapportTaxes, so pdf does not know where the rows came from. The opening of the database is
 * awaited before either job is handed over.
 */
#include "secteurs/taxes/rapport_taxes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/nombres_recus.h"
#include "core/serveur_client.h"
#include "core/travailleur_base.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "impression/polices_pdf.h"
#include "impression/tableau_rapide_pdf.h"
#include "recus/blocs_recu.h"
#include "secteurs/taxes/libelles_taxes_donnees.h"
#include "secteurs/taxes/taxes_donnees.h"

namespace rapportTaxes {
namespace {
constexpr int kDelaiRapport = 120000;
const QColor kBleu(0x00, 0x20, 0x60);
const QColor kBordure(0xCC, 0xCC, 0xCC);
const QColor kZebre(0xF5, 0xF7, 0xFF);

ChampsFormulaire champs(const QString& idm, const QString& du, const QString& au, const QString& filtre) {
  return {{QStringLiteral("action"), QStringLiteral("rapport_user")},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("date_from"), du},
          {QStringLiteral("date_to"), au},
          {QStringLiteral("user_filter"), filtre}};
}

// A missing or non-array value gives no rows, so the matching table is printed with its heading
// alone.
Rows lignes(const QJsonValue& v) {
  Rows r;
  for (const QJsonValue& e : v.toArray()) r << e.toObject().toVariantMap();
  return r;
}

// The three fonts are chosen by index: 0 for plain cells, 1 for bold, 2 for headings, which is the
// one entete sets. Their order here must follow those numbers.
StyleTableauRapidePdf style(std::vector<double> poids, double taille, double tailleEntete) {
  StyleTableauRapidePdf s;
  s.polices = {polices_pdf::police(taille), polices_pdf::police(taille, true),
               polices_pdf::police(tailleEntete, true)};
  s.bordure = kBordure;
  s.epaisseurBordure = 0.5;
  s.marge = 4;
  s.repeterPremiereLigne = true;
  // The weights are shares of the width, not sizes. With weights 1.4, 2, 1.5, 1, 1 and 1.2, the
  // sum is 8.1, so a width of 540 gives the first column about 93.3 and the second about 133.3.
  // The weights are captured by copy because the function is called after style has returned.
  s.largeurs = [poids](double largeur, const std::vector<double>&) {
    double somme = 0;
    for (double p : poids) somme += p;
    std::vector<double> w;
    for (double p : poids) w.push_back(largeur * p / somme);
    return w;
  };
  return s;
}

// One worker serves both kinds of job; it is built at the first call and kept until the program
// ends.
TravailleurBase& fil() {
  static TravailleurBase fil;
  return fil;
}

LigneTableauRapidePdf entete(QStringList titres) {
  LigneTableauRapidePdf l;
  l.cellules = std::move(titres);
  l.police = 2;
  l.fond = kBleu;
  l.texte = Qt::white;
  l.alignerAGauche = true;
  return l;
}
}  // namespace
}  // namespace rapportTaxes

namespace rapportTaxes {
QByteArray pdf(const RapportTaxes& r, const QByteArray& logo);
void lireLocal(ConnexionSqlite& c, const QString& idm, RapportTaxes& r);
}  // namespace rapportTaxes

namespace rapportTaxes {
namespace {
// Not coroutines: no frame holds the jobs' lambdas.
QCoro::Task<QByteArray> mettreEnPage(const RapportTaxes& r, const QByteArray& logo) {
  // The report and the logo are captured by copy, since the references may no longer be valid when
  // the job runs.
  return fil().executer([r, logo](ConnexionSqlite&) { return rapportTaxes::pdf(r, logo); });
}

QCoro::Task<QByteArray> lireEtMettreEnPage(const RapportTaxes& demande, const QString& idm,
                                           const QByteArray& logo) {
  return fil().executer([demande, idm, logo](ConnexionSqlite& c) {
    // Captured values are const inside the lambda, so the request is copied before lireLocal fills
    // it.
    RapportTaxes r = demande;
    rapportTaxes::lireLocal(c, idm, r);
    return rapportTaxes::pdf(r, logo);
  });
}
}  // namespace
}  // namespace rapportTaxes

namespace rapportTaxes {
// Expects du, au and filtre already set in the report and fills in the totals and the details.
// Both queries share one condition and one argument list, so the totals cover exactly the
// operations listed. BETWEEN includes both end dates, and the bounds must be written as
// date_operation is stored.
void lireLocal(ConnexionSqlite& c, const QString& idm, RapportTaxes& r) {
  QString condition = QStringLiteral(" WHERE o.idm=? AND o.status='0' AND o.date_operation BETWEEN ? AND ?");
  QVariantList args{idm, r.du, r.au};
  if (!r.filtre.isEmpty()) {
    const QString motif = QLatin1Char('%') + r.filtre + QLatin1Char('%');
    condition += QStringLiteral(" AND (o.user LIKE ? OR o.nom_user LIKE ?)");
    // The pattern is added twice, for the two placeholders just appended: three arguments without
    // a filter, five with one.
    args << motif << motif;
  }
  r.totaux =
      c.rawQuery(QStringLiteral("SELECT o.devise AS devise, SUM(o.montant) AS total, COUNT(*) AS nb FROM "
                                "operations_paiement_taxes o") +
                     condition + QStringLiteral(" GROUP BY o.devise"),
                 args);
  r.details = c.rawQuery(
      QStringLiteral(
          "SELECT o.*, (SELECT s.nom_service FROM services_taxes s WHERE s.iu = o.iu_service_taxes LIMIT "
          "1) AS nom_service_lu FROM operations_paiement_taxes o") +
          condition + QStringLiteral(" ORDER BY o.date_operation DESC, o.heure DESC"),
      args);
  // Each operation takes its service's name from the services table, replacing the copy saved with
  // the payment, and the helper key disappears.
  for (Row& d : r.details) d.insert(QStringLiteral("nom_service"), d.take(QStringLiteral("nom_service_lu")));
}

// Stricter than the reading of a payment's answer: a status other than 200 is an error even when
// the body is JSON. The totals are the server's own and are not recomputed from the details.
QCoro::Task<RapportTaxes> lireEnLigne(QString idm, QString du, QString au, QString filtre) {
  ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(taxesDonnees::kChemin), rapportTaxes::champs(idm, du, au, filtre), kDelaiRapport);
  if (rep.statutHttp == 0) throw ErreurMeruva(rep.texteEchec());
  if (rep.statutHttp != 200) throw ErreurMeruva(QStringLiteral("HTTP ") + QString::number(rep.statutHttp));
  if (!rep.lireJson()) throw ErreurMeruva(rep.texteEchec());
  RapportTaxes r;
  r.du = du;
  r.au = au;
  r.filtre = filtre;
  r.totaux = rapportTaxes::lignes(rep.json.value(QLatin1String("totaux")));
  r.details = rapportTaxes::lignes(rep.json.value(QLatin1String("details")));
  // The amounts are checked here, before the layout reads them as numbers.
  for (Row& l : r.totaux) nombresRecus::exigerLigne(l, {QStringLiteral("total")});
  for (Row& l : r.details) nombresRecus::exigerLigne(l, {QStringLiteral("montant")});
  co_return r;
}

QByteArray pdf(const RapportTaxes& r, const QByteArray& logo) {
  const auto d = AlignementPdf::droite;
  FormatPdf format = FormatPdf::a4(32);
  DocumentPdf doc(format);
  doc.setTitre(QStringLiteral("Rapport collecte des taxes"));
  auto bloc = std::make_unique<GroupePdf>();
  bloc->ajouter<TextePdf>(QStringLiteral("RAPPORT COLLECTE DES TAXES"),
                          StylePdf{16, true, false, kBleu, logo.isEmpty() ? AlignementPdf::gauche : d});
  // Without a logo the title block stands alone at the left; with one it is aligned right, facing
  // the image.
  const AlignementPdf a = logo.isEmpty() ? AlignementPdf::gauche : d;
  bloc->ajouter<TextePdf>(QStringLiteral("Période : ") + r.du + QStringLiteral(" au ") + r.au,
                          StylePdf{11, false, false, Qt::black, a});
  if (!r.filtre.isEmpty())
    bloc->ajouter<TextePdf>(QStringLiteral("Utilisateur : ") + r.filtre,
                            StylePdf{11, false, false, Qt::black, a});
  if (logo.isEmpty()) {
    doc.ajouterBloc(std::move(bloc));
  } else {
    // The fixed column is 64 wide for an image of 60, which leaves a small gap before the title.
    doc.ajouter<LignePdf>()
        .colonneFixe(ImagePdf::depuisOctets(logo, 60, AlignementPdf::gauche), 64)
        .colonne(std::move(bloc));
  }
  doc.ajouter<EspacePdf>(20);
  doc.ajouter<TextePdf>(QStringLiteral("TOTAUX PAR DEVISE"), StylePdf{13, true, false, kBleu});
  doc.ajouter<EspacePdf>(6);
  QList<LigneTableauRapidePdf> totaux{rapportTaxes::entete(
      {QStringLiteral("Devise"), QStringLiteral("Nbre opérations"), QStringLiteral("Total")})};
  for (const Row& t : r.totaux) {
    LigneTableauRapidePdf l;
    const QString nb = enTexte::champ(t, "nb");
    l.cellules = {enTexte::champ(t, "devise"), nb.isEmpty() ? QStringLiteral("0") : nb,
                  montants::formatFr(lecteurNombre::champ(t, "total"))};
    totaux << l;
  }
  StyleTableauRapidePdf st = rapportTaxes::style({1, 1, 1}, 10, 10);
  st.alignements = {AlignementPdf::gauche, AlignementPdf::gauche, AlignementPdf::gauche};
  doc.ajouterBloc(tableauRapidePdf(std::move(totaux), std::move(st)));
  doc.ajouter<EspacePdf>(20);
  doc.ajouter<TextePdf>(QStringLiteral("DÉTAIL DES OPÉRATIONS"), StylePdf{13, true, false, kBleu});
  doc.ajouter<EspacePdf>(6);
  QList<LigneTableauRapidePdf> details{rapportTaxes::entete(
      {QStringLiteral("Date"), QStringLiteral("Libellé / Service"), QStringLiteral("Contribuable"),
       QStringLiteral("Montant"), QStringLiteral("Devise"), QStringLiteral("Mode")})};
  // Counts operations, not table rows, so that both rows of an operation share a background: the
  // first is plain, the second shaded, the third plain again.
  int rang = 0;
  for (const Row& o : r.details) {
    // The time under the date and the service under the label: a second row kept with the first.
    LigneTableauRapidePdf l, sous;
    const QVariant contribuable = o.value(QStringLiteral("nom_contribuable"));
    l.cellules = {
        enTexte::champ(o, "date_operation"),
        enTexte::champ(o, "libelle_taxes"),
        !contribuable.isValid() || contribuable.isNull() ? QStringLiteral("—") : contribuable.toString(),
        montants::formatFr(lecteurNombre::champ(o, "montant")),
        enTexte::champ(o, "devise"),
        enTexte::champ(o, "mode_paiement")};
    l.police = 0;
    l.lieeALaSuivante = true;
    sous.cellules = {enTexte::champ(o, "heure"),
                     enTexte::champ(o, "nom_service"),
                     QString(),
                     QString(),
                     QString(),
                     QString()};
    if (rang++ % 2 == 1) l.fond = sous.fond = kZebre;
    details << l << sous;
  }
  StyleTableauRapidePdf sd = rapportTaxes::style({1.4, 2, 1.5, 1, 1, 1.2}, 8, 9);
  doc.ajouterBloc(tableauRapidePdf(std::move(details), std::move(sd)));
  doc.ajouter<EspacePdf>(12);
  // The count comes from the operations, not from the table: three operations make six rows under
  // the heading and print "Total : 3 opération(s)".
  doc.ajouter<TextePdf>(
      QStringLiteral("Total : ") + QString::number(r.details.size()) + QStringLiteral(" opération(s)"),
      StylePdf{10, false, true, Qt::black, d});
  return doc.produire();
}

QCoro::Task<QByteArray> produire(bool enLigne, QString idm, QString du, QString au, QString filtre,
                                 QByteArray logo) {
  if (enLigne) {
    const RapportTaxes r = co_await lireEnLigne(idm, du, au, filtre);
    // Awaited online too, because the worker's jobs receive a database connection even when the
    // layout does not use it.
    co_await DatabaseService::instance().database();
    QByteArray pages = co_await mettreEnPage(r, logo);
    co_return pages;
  }
  co_await DatabaseService::instance().database();
  // Named first: GCC mishandles temporaries inside co_await.
  RapportTaxes demande;
  demande.du = du;
  demande.au = au;
  demande.filtre = filtre;
  // Reading and layout go in one job, so the rows do not come back here between the two.
  QByteArray pages = co_await lireEtMettreEnPage(demande, idm, logo);
  co_return pages;
}

// The extensions are tried in order, so a png wins over a jpg. An empty path means that there is
// no logo file.
QString cheminLogo() {
  const QString img = chemins::dossierDocuments() + QStringLiteral("/img/logo.");
  for (const char* ext : {"png", "jpg", "jpeg"})
    if (QFile::exists(img + QLatin1String(ext))) return img + QLatin1String(ext);
  return {};
}
}  // namespace rapportTaxes
