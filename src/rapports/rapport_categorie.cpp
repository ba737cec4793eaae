/*
 * Reports sales per category and currency over a period, on a sheet and as a PDF. Rows come from
 * the local database or the server in one shape (categorie_nom, devise, total), and depuisLignes()
 * folds them into a DonneesCategorie that lignesCat() turns into text for both the table and the
 * PDF. In the sheet, a new period or branch changes the fields and then starts
 * rafraichirDonnees(), which loads, drops outdated answers and calls afficher() to write the
 * fields into the widgets. exporter() prints the figures already loaded rather than reading them
 * again.
 */
#include "rapports/rapport_categorie.h"

#include <QDateTime>
#include <QDebug>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/journee_commerciale.h"
#include "core/montants.h"
#include "core/nombres_recus.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "impression/polices_pdf.h"
#include "impression/rapport_genere.h"
#include "impression/rapport_pdf.h"
#include "ui/barre_attente.h"
#include "ui/bouton.h"
#include "ui/choix_succursale.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/icone_calendrier.h"
#include "ui/icone_theme.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {

constexpr auto kTitreCat = "Rapport par catégorie et devise";
constexpr auto kInconnueCat = "Catégorie inconnue";
constexpr double kPiedCat = 16;  // 8 points of text, 8 points above it

QIcon iconeCamembertCat() {
  return iconeTheme(
      [](QPainter& p, const QSizeF& t, const QColor& c) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(t.width() * 0.1, t.height() * 0.1, t.width() * 0.8, t.height() * 0.8);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: this slice
        // starts at twelve o'clock and covers 270 degrees, leaving the upper right quarter, which
        // is drawn next and shifted outwards by 6 % of the size.
        p.drawPie(r, 90 * 16, 270 * 16);
        p.drawPie(r.translated(t.width() * 0.06, -t.height() * 0.06), 0, 90 * 16);
      },
      [] { return theme::accent(); });
}

QIcon iconeBoutiqueCat() {
  return iconeTheme(
      [](QPainter& p, const QSizeF& t, const QColor& c) {
        p.setRenderHint(QPainter::Antialiasing);
        const double w = t.width(), h = t.height();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRect(QRectF(w * 0.15, h * 0.2, w * 0.7, h * 0.18));
        p.drawRect(QRectF(w * 0.22, h * 0.42, w * 0.56, h * 0.4));
      },
      [] { return theme::accent(); });
}

// The amounts as text, per category, in the currency order.
QList<QStringList> lignesCat(const DonneesCategorie& d) {
  QList<QStringList> lignes;
  for (const QString& c : d.categories) {
    QStringList l{c};
    for (const QString& dv : d.devises) l << montants::formatFr(d.montant(c, dv));
    lignes << l;
  }
  // Stays the last row even when there are no categories: afficher() relies on that to set it in
  // bold.
  QStringList total{QStringLiteral("TOTAL")};
  const QMap<QString, double> t = d.totaux();
  for (const QString& dv : d.devises) total << montants::formatFr(t.value(dv));
  lignes << total;
  return lignes;
}

// Built outside the coroutine: GCC 12 miscompiles braced lists held across a suspension.
ChampsFormulaire champsCat(QDate debut, QDate fin, const QString& idm, const QString& idsuc) {
  return {{QStringLiteral("action"), QStringLiteral("get_categorie")},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("id_suc"), idsuc},
          {QStringLiteral("date_debut"), debut.toString(formatsDate::kJourStocke)},
          {QStringLiteral("date_fin"), fin.toString(formatsDate::kJourStocke)}};
}

Rows lignesServeurCat(const QJsonObject& o) {
  Rows lignes;
  for (const QJsonValue& v : o.value(QStringLiteral("data")).toArray()) {
    const QJsonObject l = v.toObject();
    // Only an absent or null name becomes the unknown category, as with the COALESCE of the local
    // query.
    const QJsonValue nom = l.value(QStringLiteral("categorie_nom"));
    QString devise = serveur::texte(l.value(QStringLiteral("devise")));
    // Counted as the local query counts it, rather than in no column at all.
    if (devise.isEmpty()) devise = QStringLiteral("FC");
    const double total = nombresRecus::exiger(l.value(QStringLiteral("total")), QStringLiteral("total"));
    lignes.append(
        Row{{QStringLiteral("categorie_nom"),
             nom.isUndefined() || nom.isNull() ? QString::fromUtf8(kInconnueCat) : serveur::texte(nom)},
            {QStringLiteral("devise"), devise},
            {QStringLiteral("total"), total}});
  }
  return lignes;
}

}  // namespace

// Sums over `devises` alone, so the result has one entry per column, zero included, and an amount
// under a currency not listed there is left out.
QMap<QString, double> DonneesCategorie::totaux() const {
  QMap<QString, double> t;
  for (const QString& dv : devises) {
    double s = 0;
    for (const QString& c : categories) s += montant(c, dv);
    t.insert(dv, s);
  }
  return t;
}

// Folds rows and adds up duplicates: Boissons 10 USD, Boissons 5000 FC and Boissons 2 USD give one
// category, the currencies FC and USD, and 12 under USD. Categories keep the order in which the
// rows first name them; only the currencies are sorted.
DonneesCategorie DonneesCategorie::depuisLignes(const Rows& lignes) {
  DonneesCategorie d;
  for (const Row& l : lignes) {
    const QString c = l.value(QStringLiteral("categorie_nom")).toString();
    const QString dv = l.value(QStringLiteral("devise")).toString();
    // Has to come before the line below, whose operator[] creates the entry: tested afterwards, no
    // category would ever be listed.
    if (!d.montants.contains(c)) d.categories << c;
    d.montants[c][dv] += l.value(QStringLiteral("total")).toDouble();
    // A blank currency makes no column, though its amount is kept in montants; both sources of
    // rows put FC in its place beforehand.
    if (!dv.isEmpty() && !d.devises.contains(dv)) d.devises << dv;
  }
  std::sort(d.devises.begin(), d.devises.end());
  return d;
}

// dayOfWeek() runs from 1 for Monday to 7 for Sunday, so on a Wednesday (3) two days come off and
// on a Monday none. "month" has no test of its own: it is the fallback, shared with any other key.
QDate ReportService::debutRapide(const QString& cle, QDate aujourdhui) {
  if (cle == QLatin1String("today")) return aujourdhui;
  if (cle == QLatin1String("week")) return aujourdhui.addDays(-(aujourdhui.dayOfWeek() - 1));
  if (cle == QLatin1String("year")) return QDate(aujourdhui.year(), 1, 1);
  return QDate(aujourdhui.year(), aujourdhui.month(), 1);
}

// Returns its rows directly, without suspending, under the same names as lignesServeurCat(). The
// LEFT JOIN keeps sale lines that match no category, which COALESCE then names; an inner join
// would lose their amounts. An empty idsuc adds no condition and so covers all branches.
Rows ReportService::lireLocal(QDate debut, QDate fin, const QString& idm, const QString& idsuc) {
  // One name per online id: two local rows sharing an id would count every line twice.
  QString sql = QStringLiteral(
                    "SELECT COALESCE(c.categorie, '%1') AS categorie_nom, "
                    "COALESCE(NULLIF(v.devise, ''), 'FC') AS devise, SUM(COALESCE(v.tot_pv, 0)) AS total "
                    "FROM ventes v LEFT JOIN (SELECT id_enligne, MIN(categorie) AS categorie FROM categories "
                    "GROUP BY id_enligne) c ON v.id_categorie = c.id_enligne "
                    "WHERE v.status = '0' AND v.idm = ?")
                    .arg(QString::fromUtf8(kInconnueCat));
  QVariantList args{idm};
  if (!idsuc.isEmpty()) {
    sql += QStringLiteral(" AND v.id_suc = ?");
    args << idsuc;
  }
  // The bare range lets the day index bound the lines read (all branches read every year otherwise);
  // date() keeps its word on the lines inside it.
  const QString axe = JourneeCommerciale::axeActuel(QStringLiteral("v"));
  sql += QStringLiteral(" AND ") + axe + QStringLiteral(" >= ? AND ") + axe +
         QStringLiteral(" < ? AND date(") + axe +
         QStringLiteral(
             ") BETWEEN date(?) AND date(?) GROUP BY categorie_nom, devise ORDER BY categorie_nom, devise");
  const QString premier = debut.toString(formatsDate::kJourStocke);
  const QString dernier = fin.toString(formatsDate::kJourStocke);
  // Same order as the placeholders: the half-open range first, then the two days of BETWEEN. For a
  // period from the 1st to the 31st these are the 1st, the next 1st, the 1st and the 31st.
  args << premier << fin.addDays(1).toString(formatsDate::kJourStocke) << premier << dernier;
  return DatabaseService::instance().rawQuery(sql, args);
}

// The parameters are values, not references, because the coroutine may still be waiting for the
// server when the caller's variables have changed or gone. The local route ends without
// suspending.
QCoro::Task<DonneesCategorie> ReportService::fetchData(QDate debut, QDate fin, QString idm, QString idsuc,
                                                       bool enLigne) {
  if (!enLigne) co_return DonneesCategorie::depuisLignes(lireLocal(debut, fin, idm, idsuc));
  const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(kChemin), champsCat(debut, fin, idm, idsuc), kDelaiMs);
  if (r.statutHttp == 0) r.leverSiEchec();
  const QJsonObject o = serveur::objetReussi(r, QStringLiteral("Erreur API catégorie"));
  co_return DonneesCategorie::depuisLignes(lignesServeurCat(o));
}

// Lays out the whole report and returns its bytes. The title bar carries the device's own branch
// from the preferences, while the "Succursale" line carries the one reported on, an empty name
// standing for all of them. `pages` may be null; otherwise it receives the page count.
QByteArray ReportService::_exportPdf(const DonneesCategorie& d, QDate debut, QDate fin,
                                     const QString& nomSuccursale, int* pages) {
  auto& p = PreferencesStore::instance();
  const QString entreprise = p.texte(QStringLiteral("entreprise"));
  const rapportPdf::Paires infos{
      {QStringLiteral("Adresse"), p.texte(QStringLiteral("adresse"))},
      {QStringLiteral("Tél"), p.texte(QStringLiteral("telephone"))},
      {QStringLiteral("Agent"), p.texte(QStringLiteral("nom"))},
      {QStringLiteral("Date"), QDateTime::currentDateTime().toString(formatsDate::kMomentStockeMinute)},
      {QStringLiteral("Période"),
       debut.toString(formatsDate::kJour) + QStringLiteral(" - ") + fin.toString(formatsDate::kJour)},
      {QStringLiteral("Succursale"),
       nomSuccursale.isEmpty() ? QString::fromUtf8(succursales::kToutes) : nomSuccursale},
      {QStringLiteral("Catégories"), QString::number(d.categories.size())}};
  QList<rapportPdf::ColonneRapport> colonnes{{QStringLiteral("Catégorie"), false, 2}};
  for (const QString& dv : d.devises) colonnes.append({dv, true, 1});
  rapportPdf::Paires totaux;
  const QMap<QString, double> t = d.totaux();
  for (const QString& dv : d.devises) totaux.append({dv, montants::formatMontant(t.value(dv), dv)});

  // The footer names the page count, known once the flow is laid out: a first pass counts.
  int total = 0;
  QByteArray octets;
  // With 3 pages, the first pass prints "/0" and learns the count, then the second prints "/3",
  // finds the same count and stops. Each pass needs a new document because its footer keeps the
  // total known when the pass began. The footer is drawn in the margin and does not move the flow,
  // so the count holds.
  for (int passe = 0; passe < 2; ++passe) {
    FormatPdf format = FormatPdf::a4().avecMarge(20);
    // The bottom margin grows to 36 so that the table stops above the footer, whose box lies
    // between 32 and 20 from the edge.
    format.margeBas += kPiedCat;
    DocumentPdf doc(format);
    doc.setTitre(QString::fromUtf8(kTitreCat));
    doc.ajouterBloc(
        rapportPdf::barreTitre(entreprise, preference::nomSuccursale(), QString::fromUtf8(kTitreCat)));
    doc.ajouterBloc(rapportPdf::infos(infos));
    doc.ajouterBloc(rapportPdf::tableau(colonnes, lignesCat(d)));
    doc.ajouterBloc(rapportPdf::totaux(totaux));
    // Shared with the painting callback, which raises it once per call; a new counter for each
    // pass makes the numbering start again at 1.
    auto page = std::make_shared<int>(0);
    doc.setPremierPlan([page, total](QPainter& pe, const QRectF& feuille) {
      ++*page;
      pe.setFont(polices_pdf::police(8));
      pe.setPen(QColor(0x75, 0x75, 0x75));
      const QRectF zone(20, feuille.height() - 20 - 8 - 4, feuille.width() - 40, 12);
      pe.drawText(zone, Qt::AlignHCenter | Qt::AlignVCenter,
                  QStringLiteral("MERUVA par Quovane  •  Page %1/%2").arg(*page).arg(total));
    });
    octets = doc.produire();
    if (total == doc.nombrePages()) break;
    total = doc.nombrePages();
  }
  if (pages) *pages = total;
  return octets;
}

QCoro::Task<> ReportService::showReportModal(QWidget* ecran) {
  if (!ecran) co_return;
  auto* feuille = new FeuilleRapportCategorie(ecran->window());
  co_await dialogueDate::attendre(feuille);
}

// ---- Sheet ----

FeuilleRapportCategorie::FeuilleRapportCategorie(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
  auto& p = PreferencesStore::instance();
  _idm = p.texte(QStringLiteral("idm"));
  _role = p.texte(QStringLiteral("role"));
  _enLigne = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  _idsuc = p.texte(QStringLiteral("idsuc"));
  _nomSuccursale = preference::nomSuccursale();
  _fin = QDate::currentDate();
  _debut = ReportService::debutRapide(_rapide, _fin);

  setObjectName(QStringLiteral("FeuilleRapportCategorie"));
  setAttribute(Qt::WA_StyledBackground);
  setProperty("role", QStringLiteral("feuille"));
  setWindowTitle(QString::fromUtf8(kTitreCat));
  setModal(true);
  auto* l = disposition::colonne(this, {20, 8, 20, 16}, 10);
  auto* poignee = new QLabel(this);
  poignee->setProperty("role", QStringLiteral("poignee"));
  poignee->setFixedSize(48, 5);
  l->addWidget(poignee, 0, Qt::AlignHCenter);

  auto* entete = new QHBoxLayout;
  auto* icone = new QLabel(this);
  icone->setPixmap(iconeCamembertCat().pixmap(26, 26));
  entete->addWidget(icone);
  auto* titre = new QLabel(QString::fromUtf8(kTitreCat), this);
  titre->setProperty("role", "titre");
  entete->addWidget(titre, 1);
  auto* fermer = new QToolButton(this);
  fermer->setObjectName(QStringLiteral("fermerFeuille"));
  fermer->setProperty("role", "icone");
  fermer->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  connect(fermer, &QToolButton::clicked, this, &QDialog::reject);
  entete->addWidget(fermer);
  l->addLayout(entete);

  auto* dates = new QHBoxLayout;
  // Captures by reference, which holds because it is called only inside this constructor.
  auto boutonDate = [&](const QString& libelle, const QString& nom) {
    auto* col = new QVBoxLayout;
    auto* lab = new QLabel(libelle, this);
    lab->setProperty("role", "discret");
    col->addWidget(lab);
    auto* b = new QPushButton(this);
    b->setObjectName(nom);
    b->setProperty("role", "secondaire");
    b->setIcon(iconeCalendrier::jours());
    b->setMinimumHeight(40);
    col->addWidget(b);
    dates->addLayout(col, 1);
    return b;
  };
  _boutonDebut = boutonDate(QStringLiteral("Début"), QStringLiteral("dateDebut"));
  _boutonFin = boutonDate(QStringLiteral("Fin"), QStringLiteral("dateFin"));
  connect(_boutonDebut, &QPushButton::clicked, this,
          [this] { lancerTache(choisirDate(true), QStringLiteral("date de début")); });
  connect(_boutonFin, &QPushButton::clicked, this,
          [this] { lancerTache(choisirDate(false), QStringLiteral("date de fin")); });
  l->addLayout(dates);

  auto* puces = new QHBoxLayout;
  const QList<QPair<QString, QString>> rapides{{QStringLiteral("Aujourd'hui"), QStringLiteral("today")},
                                               {QStringLiteral("Semaine"), QStringLiteral("week")},
                                               {QStringLiteral("Mois"), QStringLiteral("month")},
                                               {QStringLiteral("Année"), QStringLiteral("year")}};
  for (const auto& [libelle, cle] : rapides) {
    auto* b = bouton::simple(libelle, this, "puce", QStringLiteral("puce_") + cle);
    // afficher() reads this property back to decide which chip is checked, and so overrides the
    // toggle made by the click itself.
    b->setProperty("cle", cle);
    b->setCheckable(true);
    connect(b, &QPushButton::clicked, this, [this, cle] { applyQuick(cle); });
    puces->addWidget(b);
    _puces << b;
  }
  puces->addStretch();
  l->addLayout(puces);

  // Only an Admin can change branch. For other roles the button is not created and the report
  // stays on the branch read from the preferences, which is why afficher() tests the pointer.
  if (_role == QLatin1String("Admin")) {
    _succursale = new QPushButton(this);
    _succursale->setObjectName(QStringLiteral("ligneSuccursale"));
    _succursale->setProperty("role", "secondaire");
    _succursale->setIcon(iconeBoutiqueCat());
    _succursale->setMinimumHeight(40);
    connect(_succursale, &QPushButton::clicked, this,
            [this] { lancerTache(chooseSuccursale(), QStringLiteral("succursale")); });
    l->addWidget(_succursale);
  }

  _progression = barreAttente::creer(this, QString(), 4);
  l->addWidget(_progression);
  _erreur = new QLabel(this);
  _erreur->setObjectName(QStringLiteral("erreurChargement"));
  _erreur->setProperty("role", "erreur");
  _erreur->setWordWrap(true);
  _erreur->hide();
  l->addWidget(_erreur);

  _table = new QTableWidget(this);
  _table->setObjectName(QStringLiteral("tableCategories"));
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->setSelectionMode(QAbstractItemView::NoSelection);
  _table->verticalHeader()->hide();
  _table->horizontalHeader()->setStretchLastSection(false);
  _table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  _table->horizontalHeader()->setMinimumSectionSize(110);
  l->addWidget(_table, 1);

  auto* boutons = new QHBoxLayout;
  auto* fermer2 = bouton::simple(QStringLiteral("Fermer"), this, "secondaire", QStringLiteral("fermer"), 44);
  connect(fermer2, &QPushButton::clicked, this, &QDialog::reject);
  boutons->addWidget(fermer2, 1);
  _export =
      bouton::simple(QStringLiteral("Exporter en PDF"), this, "primaire", QStringLiteral("exporterPdf"), 44);
  connect(_export, &QPushButton::clicked, this,
          [this] { lancerTache(exporter(), QStringLiteral("PDF catégories")); });
  boutons->addWidget(_export, 1);
  l->addLayout(boutons);

  clavier::premierFocus(this, _boutonDebut);
  clavier::actionPrincipale(this, _export);
  clavier::retour(this);
  // Places the sheet against the bottom of its parent: in a window of 1000 by 800 it is 720 wide
  // and 720 high, 140 from the left and 80 from the top. mapToGlobal() is needed because a dialog
  // is a window of its own, placed in screen coordinates.
  if (parent) {
    const int h = parent->height() * 9 / 10;
    const int w = std::min(parent->width(), 720);
    setGeometry(
        QRect(parent->mapToGlobal(QPoint((parent->width() - w) / 2, parent->height() - h)), QSize(w, h)));
  }
  afficher();
}

void FeuilleRapportCategorie::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A show event comes again when the sheet is hidden and shown once more; the flag keeps it to
  // one automatic load.
  if (_demarre) return;
  _demarre = true;
  // The zero delay lets the show event end before the load starts, and with `this` as context the
  // call is dropped if the sheet is gone by then.
  QTimer::singleShot(0, this,
                     [this] { lancerTache(rafraichirDonnees(), QStringLiteral("rapport par catégorie")); });
}

// Rewrites the widgets from the fields, so it has to follow a change to them. During a load the
// table still holds the previous figures, since _donnees changes only when the answer arrives; the
// export button is disabled meanwhile.
void FeuilleRapportCategorie::afficher() {
  _boutonDebut->setText(_debut.toString(formatsDate::kJour));
  _boutonFin->setText(_fin.toString(formatsDate::kJour));
  for (QPushButton* b : _puces) b->setChecked(b->property("cle").toString() == _rapide);
  if (_succursale)
    _succursale->setText((_idsuc.isEmpty() ? QString::fromUtf8(succursales::kToutes) : _nomSuccursale) +
                         QStringLiteral("  ▾"));
  _progression->setVisible(_chargement);
  _export->setEnabled(!_chargement && !_donnees.vide());

  const QStringList& devises = _donnees.devises;
  _table->clear();
  // The column count comes before the labels, because setHorizontalHeaderLabels() ignores labels
  // beyond it. clear() deletes the items, which the table owns, but keeps the dimensions.
  _table->setColumnCount(1 + int(devises.size()));
  QStringList entetes{QStringLiteral("Catégorie")};
  entetes << devises;
  _table->setHorizontalHeaderLabels(entetes);
  QFont gras = _table->font();
  gras.setBold(true);
  _table->horizontalHeader()->setFont(gras);
  const QList<QStringList> lignes = lignesCat(_donnees);
  _table->setRowCount(int(lignes.size()));
  for (int i = 0; i < lignes.size(); ++i)
    for (int c = 0; c < lignes[i].size(); ++c) {
      auto* item = new QTableWidgetItem(lignes[i][c]);
      item->setTextAlignment(Qt::AlignVCenter | (c == 0 ? Qt::AlignLeft : Qt::AlignRight));
      if (i == lignes.size() - 1) item->setFont(gras);
      _table->setItem(i, c, item);
    }
  // Resize modes are set once the columns exist: the category takes the free width and each
  // currency the width of its amounts.
  _table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int c = 1; c < _table->columnCount(); ++c)
    _table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
}

// The dates are changed before the task starts, because rafraichirDonnees() reads them in its
// first stretch, before any wait.
void FeuilleRapportCategorie::applyQuick(const QString& cle, QDate aujourdhui) {
  _rapide = cle;
  _fin = aujourdhui;
  _debut = ReportService::debutRapide(cle, aujourdhui);
  lancerTache(rafraichirDonnees(), QStringLiteral("rapport par catégorie"));
}

// Keeps _debut from passing _fin by moving the other bound: with a period from the 1st to the
// 10th, a start on the 15th gives the 15th to the 15th. An invalid or unchanged day starts no
// load. choisirFin() mirrors this for the end.
void FeuilleRapportCategorie::choisirDebut(QDate jour) {
  if (!jour.isValid() || jour == _debut) return;
  _debut = jour;
  if (_debut > _fin) _fin = jour;
  lancerTache(rafraichirDonnees(), QStringLiteral("rapport par catégorie"));
}

void FeuilleRapportCategorie::choisirFin(QDate jour) {
  if (!jour.isValid() || jour == _fin) return;
  _fin = jour;
  if (_fin < _debut) _debut = jour;
  lancerTache(rafraichirDonnees(), QStringLiteral("rapport par catégorie"));
}

// An empty id means all branches: lireLocal() then adds no branch condition, and afficher() shows
// the general label instead of the name.
void FeuilleRapportCategorie::choisirSuccursale(const QString& id, const QString& nom) {
  _idsuc = id;
  _nomSuccursale = nom;
  lancerTache(rafraichirDonnees(), QStringLiteral("rapport par catégorie"));
}

QCoro::Task<> FeuilleRapportCategorie::choisirDate(bool debut) {
  QPointer<FeuilleRapportCategorie> self(this);
  const auto jour =
      co_await dialogueDate::choisir(this, debut ? QStringLiteral("Début") : QStringLiteral("Fin"),
                                     debut ? _debut : _fin, QDate(2020, 1, 1), QDate(2100, 1, 1));
  // The sheet may have been destroyed while the date dialog was open, so self is tested before any
  // member is used; an empty optional means that no day was chosen.
  if (!self || !jour) co_return;
  if (debut)
    choisirDebut(*jour);
  else
    choisirFin(*jour);
}

QCoro::Task<> FeuilleRapportCategorie::chooseSuccursale() {
  QPointer<FeuilleRapportCategorie> self(this);
  const auto choix = co_await montrerChoixSuccursale(this, &DatabaseService::instance(), _idm, _enLigne);
  if (self && choix) choisirSuccursale(choix->id, choix->nom);
}

// Loads the figures for the current fields and shows them. Each call takes a new number: if load 5
// starts while load 4 waits, the answer to 4 finds 5 in _generation and leaves the screen alone,
// so _chargement stays true until 5 ends. chargementTermine() is emitted for the load that is
// shown, whether it succeeded or failed.
QCoro::Task<> FeuilleRapportCategorie::rafraichirDonnees() {
  QPointer<FeuilleRapportCategorie> self(this);
  const quint64 generation = ++_generation;
  _chargement = true;
  afficher();
  QString echec;
  DonneesCategorie d;
  try {
    d = co_await ReportService::fetchData(_debut, _fin, _idm, _idsuc, _enLigne);
  } catch (const std::exception& e) {
    // Kept as text so that failure and success go through the same checks on self and generation
    // below.
    echec = texteErreur(e);
    qWarning().noquote() << QStringLiteral("Erreur rafraîchissement : ") + echec;
  }
  // Only the latest choice of period and branch is shown.
  if (!self || generation != _generation) co_return;
  // Figures of the previous period under the new dates would pass for the new period's.
  _donnees = echec.isEmpty() ? d : DonneesCategorie{};
  _erreur->setText(echec);
  _erreur->setVisible(!echec.isEmpty());
  _chargement = false;
  afficher();
  Q_EMIT chargementTermine();
}

QCoro::Task<> FeuilleRapportCategorie::exporter() {
  // During a load the dates are already the new ones while the figures are still the old. Past
  // this guard nothing suspends until the PDF is written, so dates, branch and figures belong
  // together.
  if (_chargement || _donnees.vide()) co_return;
  QPointer<FeuilleRapportCategorie> self(this);
  QString copie;
  try {
    const QByteArray pdf =
        ReportService::_exportPdf(_donnees, _debut, _fin, _idsuc.isEmpty() ? QString() : _nomSuccursale);
    copie = rapportGenere::ecrireCopieTravail(pdf, QStringLiteral("rapportCategorie"));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("PDF catégories : ") + texteErreur(e);
    co_return;
  }
  // The copy is offered only if one was written and the sheet is still on screen.
  if (!self || !isVisible() || copie.isEmpty()) co_return;
  co_await rapportGenere::proposer(QPointer<QWidget>(this), copie, QStringLiteral("rapportCategorie"));
}
