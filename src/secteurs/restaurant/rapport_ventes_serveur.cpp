/*
 * Reports sales by waiter over a period, as one card per waiter or as the lines of a single
 * waiter, and exports the result to PDF. The free functions build the queries, merge rows, total
 * them by currency and lay out the document; the dialog chooses between the server and the local
 * database. _init must have read the preferences before a query runs. _generate then fills a
 * result of its own and stores it in _resultat, from which afficher, the cards, the footer and the
 * export all read.
 */
#include "secteurs/restaurant/rapport_ventes_serveur.h"

#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "clients/carte_vente.h"
#include "clients/feuille_rapport_ventes.h"
#include "core/api_http.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/entete_entreprise.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/travailleur_base.h"
#include "impression/rapport_genere.h"
#include "impression/rapport_pdf.h"
#include "secteurs/restaurant/api_rired.h"
#include "secteurs/restaurant/chiffres_restaurant.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/icone_theme.h"
#include "ui/libelle.h"
#include "ui/modele_lignes.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace rapportVentesServeur {
namespace {
// The quantity of the amount rule, in SQL.
const QString kQte = QStringLiteral(
    "(CASE WHEN qte_vente IS NOT NULL AND qte_vente <> 0 THEN qte_vente ELSE COALESCE(qte, 0) END)");

// Only the first ten characters count: "2024-05-03 14:20:00" is read as 3 May 2024. Text that is
// not an ISO date is returned unchanged rather than lost.
QString jourLisible(const QString& iso) {
  const QDate d = QDate::fromString(iso.left(10), Qt::ISODate);
  return d.isValid() ? d.toString(formatsDate::kJour) : iso;
}

}  // namespace

// The end is the day after the last one and is excluded by the queries. For 1 to 31 May 2024 this
// gives "2024-05-01" and "2024-06-01", so a sale stored as "2024-05-31 23:59:00" is still counted,
// which a comparison with "2024-05-31" would miss.
QPair<QString, QString> bornes(const QDate& debut, const QDate& fin) {
  return {debut.toString(Qt::ISODate), fin.addDays(1).toString(Qt::ISODate)};
}

// The discount is taken once per line, not per unit: with qte_vente at 0, qte at 3, pv at 10 and
// remise at 5, the line counts for 3 * 10 - 5 = 25. nb counts sale lines, not quantities. Lines
// with no waiter, or with "no" as the waiter, are left out.
QString requeteSynthese() {
  return QStringLiteral("SELECT serveur, devise, COUNT(*) AS nb, SUM(") + kQte +
         QStringLiteral(
             " * COALESCE(pv, 0) - COALESCE(remise, 0)) AS total FROM ventes "
             "WHERE status = '0' AND idm = ? AND id_suc = ? AND serveur IS NOT NULL "
             "AND serveur <> '' AND serveur <> 'no' AND date_operation >= ? "
             "AND date_operation < ? GROUP BY serveur, devise ORDER BY serveur");
}

// Uses the same amount expression as the summary, so a waiter's lines add up to the total on the
// card. The waiter's name is compared exactly as it is stored.
QString requeteDetail() {
  return QStringLiteral("SELECT produit, ") + kQte + QStringLiteral(" AS qte, pv, remise, ") + kQte +
         QStringLiteral(
             " * COALESCE(pv, 0) - COALESCE(remise, 0) AS total_pv, devise, "
             "date_operation FROM ventes WHERE status = '0' AND idm = ? AND "
             "id_suc = ? AND serveur = ? AND date_operation >= ? AND "
             "date_operation < ? ORDER BY date_operation DESC");
}

// The values are bound by position and must follow the order of the question marks in
// requeteSynthese.
Rows selectionSynthese(Executor& db, const QString& idm, const QString& idSuc, const QDate& debut,
                       const QDate& fin) {
  const auto [de, a] = bornes(debut, fin);
  return db.rawQuery(requeteSynthese(), {idm, idSuc, de, a});
}

// Here the waiter comes between the branch and the two dates, as in requeteDetail.
Rows selectionDetail(Executor& db, const QString& idm, const QString& idSuc, const QString& serveur,
                     const QDate& debut, const QDate& fin) {
  const auto [de, a] = bornes(debut, fin);
  return db.rawQuery(requeteDetail(), {idm, idSuc, serveur, de, a});
}

// Blank text counts as no currency. Any other value is returned untrimmed, so a currency with a
// stray space forms a total of its own.
QString devise(const Row& r, const QString& defaut) {
  const QString d = enTexte::champ(r, "devise");
  return d.trimmed().isEmpty() ? defaut : d;
}

// SQL groups by the raw text, so names that differ only by outer spaces, and lines without a
// currency, arrive as separate rows and are joined here. With FC as the default, a row of 2 sales
// for 100 FC and one of 1 sale for 50 without a currency become 3 sales for 150 FC. totaux is
// added to, never cleared: the caller passes an empty map.
Synthese fusionner(const Rows& rows, const QString& deviseDefaut, QMap<QString, double>& totaux) {
  Synthese s;
  for (const Row& r : rows) {
    const QString dv = devise(r, deviseDefaut);
    NbTotal& c = s[enTexte::champ(r, "serveur").trimmed()][dv];
    const double total = lecteurNombre::champ(r, QStringLiteral("total"));
    c.nb += lecteurNombre::champ(r, QStringLiteral("nb"));
    c.total += total;
    totaux[dv] += total;
  }
  return s;
}

// Amounts in different currencies are never added together: each currency has its own entry, and
// no rows give an empty map.
QMap<QString, double> totauxDetail(const Rows& rows, const QString& deviseDefaut) {
  QMap<QString, double> t;
  for (const Row& r : rows) t[devise(r, deviseDefaut)] += lecteurNombre::champ(r, QStringLiteral("total_pv"));
  return t;
}

// Names are trimmed before the duplicate test, so "Ali" and "Ali " give one entry. The set makes
// the test quick, while the list holds what is returned.
QStringList noms(const Rows& rows) {
  QSet<QString> vus;
  QStringList r;
  for (const Row& l : rows) {
    const QString n = enTexte::champ(l, "nom").trimmed();
    if (n.isEmpty() || n == QLatin1String("no") || vus.contains(n)) continue;
    vus.insert(n);
    r << n;
  }
  std::sort(r.begin(), r.end());  // character codes: capitals first
  return r;
}

// The result alone decides the layout: a summary table when its waiter is kTous, else the numbered
// lines. pages may be null when the page count is not wanted.
QByteArray pdf(const EntetePdf& e, const Resultat& r, int* pages) {
  const QString titre = QStringLiteral("Rapport des ventes par serveur");
  auto doc = rapportPdf::document(titre, QStringLiteral("Page %1/%2"));
  doc->ajouterBloc(rapportPdf::barreTitre(e.entreprise, e.nomSuccursale, titre));
  const bool tous = r.serveur == kTous;
  rapportPdf::Paires infos{
      {QStringLiteral("Adresse"), e.adresse},
      {QStringLiteral("Tél"), e.telephone},
      {QStringLiteral("Agent"), e.agent},
      {QStringLiteral("Date"), e.maintenant.toString(formatsDate::kMoment)},
      {QStringLiteral("Serveur"), r.serveur},
      {QStringLiteral("Période"),
       r.debut.toString(formatsDate::kJour) + QStringLiteral("  →  ") + r.fin.toString(formatsDate::kJour)}};
  if (!tous) infos.append({QStringLiteral("Ventes"), QString::number(r.lignes.size())});
  doc->ajouterBloc(rapportPdf::infos(infos));
  QList<QStringList> lignes;
  if (tous) {
    // Both levels are sorted maps, so rows come by waiter and then by currency. A waiter paid in
    // two currencies takes two rows.
    for (auto s = r.synthese.begin(); s != r.synthese.end(); ++s)
      for (auto d = s->begin(); d != s->end(); ++d)
        lignes.append({s.key(), d.key(), montants::formatQuantiteFr(d->nb),
                       montants::formatMontant(d->total, d.key())});
    doc->ajouterBloc(rapportPdf::tableau({{QStringLiteral("Serveur"), false, 2},
                                          {QStringLiteral("Devise"), false, 1},
                                          {QStringLiteral("Nb ventes"), true, 1},
                                          {QStringLiteral("Total"), true, 1.6}},
                                         lignes));
  } else {
    lignes.reserve(r.lignes.size());
    for (int i = 0; i < r.lignes.size(); ++i) {
      const Row& l = r.lignes[i];
      // The eight cells follow the order of the eight columns declared below; a column added on
      // one side needs its cell on the other. Numbering starts at 1.
      lignes.append({QString::number(i + 1), enTexte::champ(l, "produit"),
                     montants::formatQuantiteFr(lecteurNombre::champ(l, QStringLiteral("qte"))),
                     montants::formatFr(lecteurNombre::champ(l, QStringLiteral("pv"))),
                     montants::formatFr(lecteurNombre::champ(l, QStringLiteral("remise"))),
                     montants::formatFr(lecteurNombre::champ(l, QStringLiteral("total_pv"))),
                     devise(l, e.deviseDefaut), jourLisible(enTexte::champ(l, "date_operation"))});
    }
    doc->ajouterBloc(rapportPdf::tableau({{QStringLiteral("#"), false, 0.4},
                                          {QStringLiteral("Produit"), false, 2.2},
                                          {QStringLiteral("Qté"), true, 0.9},
                                          {QStringLiteral("PV"), true, 1.1},
                                          {QStringLiteral("Remise"), true, 1},
                                          {QStringLiteral("Total"), true, 1.2},
                                          {QStringLiteral("Devise"), false, 0.8},
                                          {QStringLiteral("Date"), false, 1.1}},
                                         lignes));
  }
  rapportPdf::Paires totaux;
  for (auto it = r.totaux.begin(); it != r.totaux.end(); ++it)
    totaux.append({QStringLiteral("Total ") + it.key(), montants::formatMontant(it.value(), it.key())});
  doc->ajouterBloc(rapportPdf::totaux(totaux));
  QByteArray octets = doc->produire();
  // Read after produire, once the document has been generated.
  if (pages) *pages = doc->nombrePages();
  return octets;
}
}  // namespace rapportVentesServeur

namespace rvs = rapportVentesServeur;
namespace frv = feuilleRapportVentes;

namespace rapportVentesServeur {
namespace {
// A room-service bell: a dome on its plate.
void dessinerCloche(QPainter& p, const QSizeF& t, const QColor& c) {
  p.setRenderHint(QPainter::Antialiasing);
  // The drawing is laid out on a grid of 24 units, scaled to the width asked for: at 22 pixels,
  // one unit is about 0.92 pixel.
  const double u = t.width() / 24;
  p.setPen(QPen(c, 2 * u, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // Qt counts angles in sixteenths of a degree, so this draws the upper half of the ellipse closed
  // by its flat side. That side falls at 7 + 20 / 2 = 17 units, just above the plate drawn at
  // 17.5.
  p.drawChord(QRectF(4 * u, 7 * u, 16 * u, 20 * u), 0, 180 * 16);
  p.drawLine(QPointF(2.5 * u, 17.5 * u), QPointF(21.5 * u, 17.5 * u));
  p.drawLine(QPointF(12 * u, 4.5 * u), QPointF(12 * u, 6.5 * u));
  p.drawLine(QPointF(10 * u, 4.5 * u), QPointF(14 * u, 4.5 * u));
}

// Months of paid lines: read off the UI thread. Not coroutines: no frame holds the job's lambda.
TravailleurBase& lecteur() {
  // One worker, created at the first local query and shared by every sheet opened afterwards.
  static TravailleurBase lecteur;
  return lecteur;
}
// The values are captured by copy because the job runs after this function has returned. The query
// uses the connection the worker hands over, not the one of the UI thread.
QCoro::Task<Rows> syntheseSurFil(QString idm, QString idSuc, QDate debut, QDate fin) {
  return lecteur().executer(
      [=](ConnexionSqlite& c) { return rvs::selectionSynthese(c, idm, idSuc, debut, fin); });
}
QCoro::Task<Rows> detailSurFil(QString idm, QString idSuc, QString serveur, QDate debut, QDate fin) {
  return lecteur().executer(
      [=](ConnexionSqlite& c) { return rvs::selectionDetail(c, idm, idSuc, serveur, debut, fin); });
}
}  // namespace
}  // namespace rapportVentesServeur

// Does nothing without a screen, since the constructor reads its window. The sheet is built first;
// _init is handed over to run as part of the opening.
QCoro::Task<> RapportVentesServeur::show(QWidget* ecran) {
  if (!ecran) co_return;
  auto* d = new RapportVentesServeur(ecran);
  // Named: a temporary closure would be held in the coroutine frame across the wait.
  const std::function<QCoro::Task<>()> init = [d] { return d->_init(); };
  co_await frv::ouvrir(d, init, QStringLiteral("Rapport des ventes par serveur"));
}

// The period starts as the first of the current month up to today. The whole sheet is built once,
// results included, and afterwards afficher only shows, hides and refills its parts.
RapportVentesServeur::RapportVentesServeur(QWidget* ecran)
    : QDialog(ecran->window(), Qt::FramelessWindowHint | Qt::Dialog), _ecran(ecran) {
  setObjectName(QStringLiteral("RapportVentesServeur"));
  const QDate aujourdhui = horloge::maintenant().date();
  _startDate = QDate(aujourdhui.year(), aujourdhui.month(), 1);
  _endDate = aujourdhui;

  QVBoxLayout* racine = frv::preparer(this);
  auto* cloche = new QLabel(this);
  cloche->setPixmap(iconeTheme(rapportVentesServeur::dessinerCloche).pixmap(22, 22));
  QLabel* titre = frv::entete(this, racine, cloche, QStringLiteral("Rapport des ventes par serveur"));
  titre->setMinimumWidth(40);
  titre->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // The buttons ask for their date through the first closure, where true means the start, and
  // report a new one through the second.
  std::tie(_du, _au) = frv::dates(
      this, racine, [this](bool debut) { return debut ? _startDate : _endDate; },
      [this](bool debut, QDate jour) { _pickDate(debut, jour); });

  racine->addWidget(libelle::simple(QStringLiteral("Serveur"), this, "petit"));
  _serveur = new QComboBox(this);
  _serveur->setObjectName(QStringLiteral("serveur"));
  _serveur->setToolTip(QStringLiteral("Serveur"));
  _serveur->setMinimumHeight(36);
  // The choice for all waiters is there from the start, so choix() has a valid value before the
  // names arrive, and still has one if loading them fails.
  _serveur->addItem(rvs::kTous);
  racine->addWidget(_serveur);

  _generer = bouton::simple(QStringLiteral("Générer"), this, "primaire", QStringLiteral("generer"), 44);
  connect(_generer, &QPushButton::clicked, this,
          [this] { lancerTache(_generate(), QStringLiteral("Rapport des ventes par serveur")); });
  racine->addWidget(_generer);
  _anneau = new Anneau(28, this);
  racine->addWidget(_anneau, 0, Qt::AlignCenter);
  auto* sep = new QFrame(this);
  sep->setFrameShape(QFrame::HLine);
  sep->setProperty("role", "separateur");
  _separateur = sep;
  racine->addWidget(_separateur);

  _compte = libelle::simple(QString(), this);
  _compte->setObjectName(QStringLiteral("compte"));
  racine->addWidget(_compte);
  auto* defile = defilement::zone(this, QStringLiteral("defileSynthese"));
  defile->setProperty("role", "transparent");
  auto* contenu = surface::fond(defile, "transparent");
  _syntheseBox = disposition::colonne(contenu, {0, 0, 4, 0}, 8);
  // This stretch stays the last item and keeps the cards at the top; _buildSyntheseCards relies on
  // it when it clears and inserts.
  _syntheseBox->addStretch();
  defile->setWidget(contenu);
  // The scroll area is what gets kept, so hiding it hides all the cards with it.
  _cartesSynthese = defile;
  racine->addWidget(_cartesSynthese, 1);
  // A waiter of a month holds thousands of lines: drawn by the view, no widget per line.
  _modele = new ModeleLignes(
      QStringLiteral("_rang"),
      [this](const Row& r, int, int role) {
        // _devise is read at each drawing through this, not copied, because _init sets it only
        // after the constructor has run.
        return frv::carte(r, role, _devise, &chiffresRestaurant::nombre);
      },
      this);
  _vue = frv::liste(this, QStringLiteral("lignesServeur"));
  _vue->setModel(_modele);
  CarteVente::Style style;
  style.rayon = 12;
  style.poidsTotal = QFont::Bold;
  style.nomFort = true;
  style.largeurNomMax = 0;
  style.ecartNom = 12;
  _vue->setItemDelegate(new CarteVente(_vue, style));
  racine->addWidget(_vue, 1);

  _pied = new QWidget(this);
  _pied->setObjectName(QStringLiteral("piedRapport"));
  auto* lp = disposition::colonne(_pied, {0, 4, 0, 0}, 6);
  auto* totaux = new QWidget(_pied);
  _totaux = disposition::colonne(totaux, {});
  lp->addWidget(totaux);
  _exporter =
      bouton::simple(QStringLiteral("Exporter PDF"), _pied, "danger", QStringLiteral("exporterPdf"), 44);
  connect(_exporter, &QPushButton::clicked, this,
          [this] { lancerTache(_exportPdf(), QStringLiteral("PDF des ventes par serveur")); });
  lp->addWidget(_exporter);
  racine->addWidget(_pied);

  clavier::premierFocus(this, _generer);
  clavier::actionPrincipale(this, _generer);
  clavier::retour(this);
  frv::placer(this, ecran);
  poserVoile(this);
  // Nothing has been generated yet, so this first call hides the result parts and writes the two
  // dates.
  afficher();
}

RapportVentesServeur::~RapportVentesServeur() = default;

QString RapportVentesServeur::choix() const { return _serveur->currentText(); }

void RapportVentesServeur::message(const QString& texte) { BarreMessage::montrer(this, texte, 4000); }

// Firm, branch, mode and currency are read once for the life of the sheet. They must be set before
// _loadServeurs, which uses the first three.
QCoro::Task<> RapportVentesServeur::_init() {
  QPointer<RapportVentesServeur> self(this);
  const auto& p = PreferencesStore::instance();
  _idm = p.texte(QStringLiteral("idm"));
  _idSuc = p.texte(QStringLiteral("idsuc"));
  _enLigne = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  _devise = p.texte(QStringLiteral("devise"), QStringLiteral("FC"));
  // A currency stored as empty text would leave amounts without one, so it falls back to FC as
  // well.
  if (_devise.isEmpty()) _devise = QStringLiteral("FC");
  co_await _loadServeurs();
}

// Fills the list of waiters from the server or the local table. On a failure it logs and leaves
// the list as it was, so the report for all waiters can still be asked for.
QCoro::Task<> RapportVentesServeur::_loadServeurs() {
  QPointer<RapportVentesServeur> self(this);
  Rows rows;
  try {
    if (_enLigne) {
      const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_serveurs")},
                                    {QStringLiteral("idm"), _idm},
                                    {QStringLiteral("id_suc"), _idSuc}};
      const ReponseServeur r = co_await ApiHttp::post(apiRired::kChemin, champs, horloge::delaiMs(15000));
      ReponseServeur rep = r;
      // An answer that is not readable JSON becomes an exception, so it takes the same way out as
      // a network or database failure.
      if (!rep.lireJson()) throw ErreurMeruva(rep.texteEchec());
      // A refusal by the server is not an exception here: the rows stay empty and the list is
      // reduced to the choice for all waiters.
      if (serveur::status(rep.json))
        for (const QJsonValue& v : serveur::data(rep.json).toArray())
          rows.append(v.toObject().toVariantMap());
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      rows = db->rawQuery(
          QStringLiteral("SELECT nom FROM serveurs WHERE idm = ? AND id_suc = ? AND status = '0'"),
          {_idm, _idSuc});
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("rapport_ventes_serveur _loadServeurs: ") + texteErreur(e);
    co_return;
  }
  if (!self) co_return;
  _noms = rvs::noms(rows);
  // Clearing the box loses its selection, so the text is kept and looked up again. If that waiter
  // is gone, findText gives -1, which is raised to 0, the choice for all.
  const QString garde = _serveur->currentText();
  _serveur->clear();
  _serveur->addItem(rvs::kTous);
  _serveur->addItems(_noms);
  _serveur->setCurrentIndex(std::max(0, int(_serveur->findText(garde))));
  Q_EMIT nomsCharges();
}

// _resultat is not touched: the report on screen remains that of its own period until the next
// generation.
void RapportVentesServeur::_pickDate(bool debut, const QDate& jour) {
  frv::choisir(_startDate, _endDate, debut, jour);
  afficher();
}

// The arguments are taken by value, since a coroutine may still need them after its caller's
// variables are gone. kTous gives summary rows, any other name gives that waiter's lines.
QCoro::Task<Rows> RapportVentesServeur::_runQuery(QString serveurNom, QDate debut, QDate fin) {
  const bool tous = serveurNom == rvs::kTous;
  if (_enLigne) {
    const QPair<QString, QString> b = rvs::bornes(debut, fin);
    ChampsFormulaire champs{{QStringLiteral("action"), tous ? QStringLiteral("ventes_par_serveur")
                                                            : QStringLiteral("ventes_du_serveur")},
                            {QStringLiteral("idm"), _idm},
                            {QStringLiteral("id_suc"), _idSuc}};
    if (!tous) champs.append({QStringLiteral("serveur"), serveurNom});
    // The server gets the same bounds as the local queries, with the day after the last one as the
    // end.
    champs.append({QStringLiteral("date_debut"), b.first});
    champs.append({QStringLiteral("date_fin"), b.second});
    const ReponseServeur r = co_await ApiHttp::post(QStringLiteral("/meruva/mob/api_rapport_ventes.php"),
                                                    champs, horloge::delaiMs(25000));
    co_return frv::lignesReponse(
        r, {QStringLiteral("total"), QStringLiteral("nb"), QStringLiteral("total_pv"), QStringLiteral("qte"),
            QStringLiteral("pv"), QStringLiteral("remise")});
  }
  // Waited for without using its executor: the queries below run on the worker's own connection.
  co_await DatabaseService::instance().database();
  if (tous) co_return co_await rapportVentesServeur::syntheseSurFil(_idm, _idSuc, debut, fin);
  co_return co_await rapportVentesServeur::detailSurFil(_idm, _idSuc, serveurNom, debut, fin);
}

// Runs the query for the chosen waiter and period, then replaces the report in one go once
// everything is computed.
QCoro::Task<> RapportVentesServeur::_generate() {
  QPointer<RapportVentesServeur> self(this);
  // One generation at a time: another request made during the wait is dropped, not queued.
  if (_loading) co_return;
  // The generation keeps what it read when it started, whatever is changed meanwhile.
  rvs::Resultat r;
  r.serveur = choix();
  r.debut = _startDate;
  r.fin = _endDate;
  const QString deviseDefaut = _devise;
  _loading = true;
  afficher();
  try {
    Rows rows = co_await _runQuery(r.serveur, r.debut, r.fin);
    // The sheet may have been closed during the query; from here on its members are used.
    if (!self) co_return;
    if (r.serveur == rvs::kTous) {
      r.synthese = rvs::fusionner(rows, deviseDefaut, r.totaux);
    } else {
      for (int i = 0; i < rows.size(); ++i) {
        Row& l = rows[i];
        // The four figures are turned into numbers once, so the cards, the totals and the PDF all
        // start from the same values whichever source sent them.
        for (const char* c : {"qte", "pv", "remise", "total_pv"})
          l.insert(QString::fromLatin1(c), chiffresRestaurant::nombre(l.value(QString::fromLatin1(c))));
        // The row's position serves as the key the model was built with; unlike a product name, it
        // is never repeated in a list.
        l.insert(QStringLiteral("_rang"), i);
      }
      r.lignes = rows;
      r.totaux = rvs::totauxDetail(rows, deviseDefaut);
    }
    _resultat = r;
    _generated = true;
    // Lowered before afficher, which refills the lists only when no generation is running.
    _loading = false;
    afficher();
    if (r.serveur == rvs::kTous && r.synthese.isEmpty())
      message(QStringLiteral("Aucune vente avec serveur sur cette période."));
    else if (r.serveur != rvs::kTous && r.lignes.isEmpty())
      message(QStringLiteral("Aucune vente pour ce serveur sur cette période."));
  } catch (const std::exception& e) {
    // _resultat and _generated are left alone, so after a failure the previous report, if there
    // was one, comes back under the error message.
    if (!self) co_return;
    _loading = false;
    afficher();
    message(QStringLiteral("Erreur: ") + texteErreur(e));
  }
}

void RapportVentesServeur::_buildSyntheseCards() {
  // Stops at one item, the stretch. takeAt only detaches an item from the layout, so both the
  // widget and the item have to be deleted.
  while (_syntheseBox->count() > 1) {
    QLayoutItem* it = _syntheseBox->takeAt(0);
    delete it->widget();
    delete it;
  }
  QWidget* contenu = _syntheseBox->parentWidget();
  int rang = 0;
  for (auto s = _resultat.synthese.begin(); s != _resultat.synthese.end(); ++s) {
    auto* carte = carte::cadre(contenu, QStringLiteral("carteServeur_") + QString::number(rang++));
    // Without this attribute, a plain widget may not paint the background its style sheet gives
    // it.
    carte->setAttribute(Qt::WA_StyledBackground);
    auto* l = disposition::colonne(carte, {14, 10, 14, 10}, 4);
    auto* nom = libelle::simple(QStringLiteral("👤  ") + s.key(), carte);
    QFont f = nom->font();
    f.setBold(true);
    nom->setFont(f);
    l->addWidget(nom);
    // One row per currency, so a waiter's amounts are never mixed within the card.
    for (auto d = s->begin(); d != s->end(); ++d) {
      auto* h = new QHBoxLayout;
      h->addWidget(libelle::simple(
                       montants::formatQuantiteFr(d->nb) + QStringLiteral(" vente(s) — ") + d.key(), carte),
                   1);
      auto* total = libelle::simple(montants::formatMontant(d->total, d.key()), carte, "succes");
      total->setFont(f);
      h->addWidget(total);
      l->addLayout(h);
    }
    // Inserted just before the stretch: with two cards in place the count is 3, and the third card
    // goes to index 2.
    _syntheseBox->insertWidget(_syntheseBox->count() - 1, carte);
  }
}

void RapportVentesServeur::_buildFooter() {
  // This layout has no stretch to spare, so it is emptied until takeAt returns null.
  while (QLayoutItem* it = _totaux->takeAt(0)) {
    delete it->widget();
    delete it;
  }
  for (auto it = _resultat.totaux.begin(); it != _resultat.totaux.end(); ++it) {
    auto* ligne = new QWidget(_totaux->parentWidget());
    ligne->setObjectName(QStringLiteral("total_") + it.key());
    auto* h = disposition::ligne(ligne, {});
    h->addWidget(libelle::simple(QStringLiteral("Total ") + it.key(), ligne), 1);
    auto* v = libelle::simple(montants::formatMontant(it.value(), it.key()), ligne);
    police::gras(v);
    h->addWidget(v);
    _totaux->addWidget(ligne);
  }
}

// Brings every widget in line with the dates, _loading, _generated and _resultat. Whatever changes
// one of these calls it afterwards, so visibility is decided nowhere else.
void RapportVentesServeur::afficher() {
  _du->setText(QStringLiteral("📅  Du\n") + _startDate.toString(formatsDate::kJour));
  _au->setText(QStringLiteral("📅  Au\n") + _endDate.toString(formatsDate::kJour));
  _generer->setEnabled(!_loading);
  _generer->setText(_loading ? QStringLiteral("Génération...") : QStringLiteral("Générer"));
  _anneau->setVisible(_loading);
  // Before the first generation the stored waiter is empty and would read as a single one; this
  // flag keeps both views hidden until then.
  const bool montrer = _generated && !_loading;
  // What shows is the last generation, whatever the period and waiter read now.
  const bool tous = _resultat.serveur == rvs::kTous;
  _separateur->setVisible(montrer);
  _compte->setVisible(montrer && !tous);
  _compte->setText(QString::number(_resultat.lignes.size()) + QStringLiteral(" vente(s)"));
  _cartesSynthese->setVisible(montrer && tous);
  _vue->setVisible(montrer && !tous);
  // During a generation the lists are hidden and left as they are; refilling them would be wasted
  // work, since they are rebuilt when it ends.
  if (!_loading) {
    // For a summary, the model is given an empty list, so no lines of an earlier report stay
    // behind the cards.
    _modele->remplacer(_generated && !tous ? _resultat.lignes : Rows());
    _buildSyntheseCards();
    _buildFooter();
  }
  // An empty report shows neither totals nor the export button.
  _pied->setVisible(montrer && (!_resultat.lignes.isEmpty() || !_resultat.synthese.isEmpty()));
}

// Exports the report on screen, not the waiter and period now chosen in the fields, which may have
// changed since.
QCoro::Task<> RapportVentesServeur::_exportPdf() {
  QPointer<RapportVentesServeur> self(this);
  if (_resultat.lignes.isEmpty() && _resultat.synthese.isEmpty()) {
    message(QStringLiteral("Aucune donnée à exporter."));
    co_return;
  }
  const EnteteEntreprise f = EnteteEntreprise::lire();
  const rvs::EntetePdf e{f.entreprise, f.succursale,         f.adresse, f.telephone, f.nom,
                         _devise,      horloge::maintenant()};
  // A failure of the document, its file or its actions ends the export without a word.
  try {
    const QString copie =
        rapportGenere::ecrireCopieTravail(rvs::pdf(e, _resultat), QStringLiteral("rapportVentesServeur"));
    // An empty path means there is no working copy to offer.
    if (copie.isEmpty() || !self) co_return;
    Navigateur* nav = Navigateur::de(self.data());
    // Noted before the actions are offered, because comparing it afterwards is how the sheet
    // learns that another page was opened. The guarded pointer turns null if that page is
    // destroyed meanwhile.
    QPointer<QWidget> avant = nav ? nav->courant() : nullptr;
    co_await rapportGenere::proposer(self.data(), copie, QStringLiteral("rapportVentesServeur"));
    // "Afficher" opened the viewer under this sheet: the sheet makes way for it.
    if (self && nav && nav->courant() != avant.data()) self->close();
  } catch (const std::exception& ex) {
    qWarning().noquote() << QStringLiteral("rapport_ventes_serveur _exportPdf: ") + texteErreur(ex);
  }
}
