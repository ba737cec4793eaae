/*
 * Shows the points earned, spent and left per client for one branch or the whole firm, over an
 * optional period, and exports them as a PDF. A change of filter goes through lire(), which shows
 * the waiting page, raises _demandes and starts a zero-delay timer. The timer launches lecture(),
 * which fetches rows, totals by nature and sums, drops its result if _demandes has moved on, and
 * otherwise stores it and calls afficher(). charger() fills the list of branches first and then
 * joins the same path; it also serves as the reload callback. The list model and the PDF both work
 * from the rows kept in _lignes.
 */
#include "fidelite/fidelite_rapport_screen.h"

#include <qcoro/qcorofuture.h>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "core/abandon_hors_fil.h"
#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/database_service.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "fidelite/elements_fidelite.h"
#include "fidelite/fidelite_service.h"
#include "fidelite/rapport_points_pdf.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace ef = elementsFidelite;

namespace {
const QString kTouteEntreprise = QStringLiteral("Toute l'entreprise");

// `cle` must match a key of the map given by totauxParNature(). The two texts are UTF-8 bytes,
// hence fromUtf8 where they are used.
struct NatureRapport {
  const char* cle;
  const char* titre;
  const char* explication;
};
// The order here is the order on the card. A nature that is not listed here is not displayed, even
// when the service returns a total for it.
const NatureRapport kNaturesRapport[] = {
    {"ENTREPRISE", "Compte interne de l'entreprise",
     "Parts des parrains qui n'existaient pas. Plus ce chiffre monte, plus vos clients arrivent sans "
     "parrain."},
    {"MONNAIE", "Monnaie gardée en points",
     "Ce que les clients ont laissé en caisse contre des points. C'est ce qui explique un excédent de tiroir "
     "le "
     "soir."},
    {"ACHAT", "Points achetés par les clients",
     "Payés de leur poche : ce n'est pas votre réseau de parrainage qui les a produits."},
};

// A missing or unreadable value counts as 0, so one odd row does not spoil the sum. It runs on a
// worker thread through additionner() and must not touch widgets.
double totalRapport(const Rows& lignes, const QString& cle) {
  double s = 0;
  for (const Row& r : lignes) s += lecteurNombre::valeur(r.value(cle)).value_or(0);
  return s;
}

// Two lines per client, painted: a view of thousands of rows stays instant.
class DelegueRapport : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The height depends on the font alone, which the list's uniform item sizes rely on. With a font
  // 16 pixels high it gives 16 * 2 + 22 = 54; paint() uses 16 of the 22 for its margins and the
  // gap between lines.
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override {
    return QSize(o.rect.width(), QFontMetrics(o.font).height() * 2 + 22);
  }
  // The balance is measured and drawn first, because the name gets what it leaves and is elided to
  // fit. In a row 400 wide, the inner width is 376; a balance of 60 leaves 376 - 60 - 12 = 304 for
  // the name. A change to the margins or line gap here must be matched in sizeHint().
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    // The painter is shared with the view's other rows: save() and restore() keep this row's font
    // and pen from leaking into them.
    p->save();
    const QRect r = o.rect.adjusted(12, 6, -12, -6);
    QFont nom = o.font;
    nom.setWeight(QFont::DemiBold);
    QFont solde = o.font;
    solde.setBold(true);
    QFont petit = o.font;
    petit.setPointSizeF(o.font.pointSizeF() * 0.88);
    const int h1 = QFontMetrics(nom).height();
    const QString restant = i.data(ModeleRapportPoints::RestantRole).toString();
    p->setFont(solde);
    p->setPen(i.data(ModeleRapportPoints::PositifRole).toBool() ? theme::couleurs().succes
                                                                : theme::texteDiscret());
    const int lSolde = QFontMetrics(solde).horizontalAdvance(restant);
    p->drawText(QRect(r.right() - lSolde, r.top(), lSolde, h1), Qt::AlignRight | Qt::AlignVCenter, restant);
    p->setFont(nom);
    p->setPen(theme::texte());
    const QRect rNom(r.left(), r.top(), r.width() - lSolde - 12, h1);
    p->drawText(
        rNom, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(nom).elidedText(i.data(Qt::DisplayRole).toString(), Qt::ElideRight, rNom.width()));
    p->setFont(petit);
    p->setPen(theme::texteDiscret());
    p->drawText(QRect(r.left(), r.top() + h1 + 4, r.width(), QFontMetrics(petit).height()),
                Qt::AlignLeft | Qt::AlignVCenter, i.data(ModeleRapportPoints::DetailRole).toString());
    // Drawn on the item's full rectangle, not the inset one, so the separator spans the whole row.
    p->setPen(theme::couleurs().separateur);
    p->drawLine(o.rect.bottomLeft(), o.rect.bottomRight());
    p->restore();
  }
};

// Adds one captioned figure to the footer and returns its value label, still empty, for afficher()
// to fill. `fort` makes the figure bold and 1.2 times larger.
QLabel* chiffreRapport(QHBoxLayout* ligne, const QString& libelle, const QString& nom, bool fort) {
  auto* col = disposition::colonne(0);
  auto* l = libelle::enveloppe(libelle, nullptr, "petit");
  l->setAlignment(Qt::AlignRight);
  auto* v = libelle::enveloppe(QString());
  v->setObjectName(nom);
  v->setAlignment(Qt::AlignRight);
  v->setWordWrap(false);
  QFont f = v->font();
  f.setBold(fort);
  if (fort) f.setPointSizeF(f.pointSizeF() * 1.2);
  v->setFont(f);
  col->addWidget(l);
  col->addWidget(v);
  ligne->addLayout(col);
  return v;
}

// An empty path means failure, and only then is *erreur written; the caller tests the path, not
// the message.
QString ecrireTemporaireRapport(const QByteArray& pdf, QString* erreur) {
  const QString chemin = copieTravail::ecrire(pdf, QStringLiteral("points_fidelite"));
  if (chemin.isEmpty()) *erreur = copieTravail::texteEchec();
  return chemin;
}

// Copies the working file to a dated name in the documents folder, creating the folder when
// needed. Gives the new path, or an empty one with *erreur filled.
QString sauvegarderRapport(const QString& temporaire, QString* erreur) {
  const QString dossier = chemins::dossierDocuments(QStringLiteral("Quovane"));
  if (dossier.isEmpty() || !QDir().mkpath(dossier)) {
    *erreur = QStringLiteral("dossier Quovane inaccessible");
    return {};
  }
  const QString cible =
      QDir(dossier).filePath(QStringLiteral("points_fidelite_") +
                             horloge::maintenant().toString(formatsDate::kFichier) + QStringLiteral(".pdf"));
  QFile::remove(cible);  // a second save in the same second replaces the first
  QFile source(temporaire);
  // QFile::copy refuses an existing target, which is why the removal above comes first. The
  // working copy itself stays where it is.
  if (!source.copy(cible)) {
    *erreur = source.errorString();
    return {};
  }
  return cible;
}

// "Rapport généré": which of the three actions the user picked, or -1.
QCoro::Task<int> choisirActionRapport(QWidget* ecran) {
  auto* d = new QDialog(ecran->window());
  d->setObjectName(QStringLiteral("RapportGenere"));
  d->setWindowTitle(QStringLiteral("Rapport généré"));
  d->setMinimumWidth(360);
  auto* l = disposition::colonne(d, {24, 20, 24, 20}, 10);
  l->addWidget(libelle::enveloppe(QStringLiteral("Rapport généré"), d, "titre"));
  l->addWidget(libelle::enveloppe(QStringLiteral("Choisissez une action"), d));
  // Held jointly by the click handlers and this coroutine, so that it can be read after the wait
  // whatever became of the dialog. It keeps -1 when the dialog closes without a button.
  auto choix = std::make_shared<int>(-1);
  // The position is the result: 0 shares, 1 displays, 2 saves. exporterPdf() tests these numbers,
  // so a reordering here must be made there too, along with the labels below and the primary
  // button at 1.
  const char* noms[] = {"partager", "afficher", "sauvegarder"};
  const char* libelles[] = {"Partager", "Afficher", "Sauvegarder"};
  for (int i = 0; i < 3; ++i) {
    auto* b = bouton::simple(QString::fromUtf8(libelles[i]), d, i == 1 ? "primaire" : "secondaire",
                             QString::fromLatin1(noms[i]));
    b->setMinimumHeight(40);
    l->addWidget(b);
    QObject::connect(b, &QPushButton::clicked, d, [d, choix, i] {
      *choix = i;
      d->accept();
    });
  }
  clavier::retour(d);
  co_await dialogueDate::attendre(d);
  co_return *choix;
}
}  // namespace

// ---------------------------------------------------------------- model

void ModeleRapportPoints::remplacer(Rows lignes) {
  // The rows are swapped between the two reset calls, so the view drops its old indexes and asks
  // for the row count again.
  beginResetModel();
  _lignes = std::move(lignes);
  endResetModel();
}

int ModeleRapportPoints::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : int(_lignes.size());
}

// Rows stay as the service gave them and are turned into text on request, so only the rows the
// view asks about cost any formatting. An unreadable number is shown as 0.
QVariant ModeleRapportPoints::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= _lignes.size()) return {};
  const Row& r = _lignes.at(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return r.value(QStringLiteral("client")).toString();
    case RestantRole:
      return montants::formatQuantiteFr(
                 lecteurNombre::valeur(r.value(QStringLiteral("restant"))).value_or(0)) +
             QStringLiteral(" pts");
    case PositifRole:
      // A balance of zero, below zero or unreadable gives false, and the delegate then paints it
      // in the discreet colour.
      return lecteurNombre::valeur(r.value(QStringLiteral("restant"))).value_or(0) > 0;
    case DetailRole:
      return QStringLiteral("gagnés ") +
             montants::formatQuantiteFr(
                 lecteurNombre::valeur(r.value(QStringLiteral("accumule"))).value_or(0)) +
             QStringLiteral("  ·  dépensés ") +
             montants::formatQuantiteFr(
                 lecteurNombre::valeur(r.value(QStringLiteral("utilise"))).value_or(0)) +
             (r.value(QStringLiteral("compte_iu")).toString().isEmpty() ? QStringLiteral("  ·  sans compte")
                                                                        : QString());
    // The delegate paints the balance itself, so the accessible text has to join it to the name
    // explicitly.
    case Qt::AccessibleTextRole:
      return data(index, Qt::DisplayRole).toString() + QLatin1Char(' ') + data(index, RestantRole).toString();
    default:
      return {};
  }
}

// ---------------------------------------------------------------- screen

QString FideliteRapportScreen::libellePeriode(const QDate& debut, const QDate& fin) {
  // A period needs both ends: with a single valid date the text is the same as with none, matching
  // what the deferred read sends.
  if (!debut.isValid() || !fin.isValid()) return QStringLiteral("depuis toujours");
  return QStringLiteral("du ") + debut.toString(formatsDate::kJour) + QStringLiteral(" au ") +
         fin.toString(formatsDate::kJour);
}

// Builds the widgets once, with the export button disabled and the nature card and footer hidden;
// later reads only fill, show or hide them. The first read is launched at the end, when the
// widgets that charger() and lire() touch exist.
FideliteRapportScreen::FideliteRapportScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FideliteRapportScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(ef::barre(this, QStringLiteral("Rapport des points"), &droite));
  _exporter = bouton::outil(QStringLiteral("PDF"), QStringLiteral("Exporter en PDF"), nullptr,
                            QStringLiteral("exporterPdf"));
  _exporter->setEnabled(false);
  droite->addWidget(_exporter);

  auto* filtres = new QFrame;
  filtres->setObjectName(QStringLiteral("filtres"));
  auto* colF = disposition::colonne(filtres, {16, 10, 16, 8}, 6);
  auto* rangee = disposition::ligne(8);
  auto* lPortee = libelle::enveloppe(QStringLiteral("Portée"));
  lPortee->setWordWrap(false);
  _portee = new QComboBox;
  _portee->setObjectName(QStringLiteral("portee"));
  _portee->setAccessibleName(QStringLiteral("Portée"));
  _portee->setMinimumHeight(38);
  _portee->setMinimumWidth(220);
  lPortee->setBuddy(_portee);
  _periode = bouton::simple(QStringLiteral("Période"), nullptr, "secondaire", QStringLiteral("periode"));
  _retirer = bouton::outil(QStringLiteral("✕"), QStringLiteral("Retirer la période"), nullptr,
                           QStringLiteral("retirerPeriode"));
  _retirer->hide();
  rangee->addWidget(lPortee);
  rangee->addWidget(_portee, 1);
  rangee->addWidget(_periode);
  rangee->addWidget(_retirer);
  colF->addLayout(rangee);
  _aide = libelle::enveloppe(QString(), nullptr, "petit");
  _aide->setObjectName(QStringLiteral("aidePortee"));
  colF->addWidget(_aide);
  racine->addWidget(filtres);
  auto* filet = new QFrame;
  filet->setFrameShape(QFrame::HLine);
  racine->addWidget(filet);

  _carteNatures = surface::cadre(nullptr, "panneau", QStringLiteral("carteNatures"));
  _natureCol = disposition::colonne(_carteNatures, {14, 10, 14, 10}, 8);
  auto* margeCarte = disposition::ligne(nullptr, {16, 10, 16, 0});
  margeCarte->addWidget(_carteNatures);
  racine->addLayout(margeCarte);
  _carteNatures->hide();

  _zone = ef::pileAttente();
  _vide = libelle::enveloppe(QString(), nullptr, "discret");
  _vide->setObjectName(QStringLiteral("videRapport"));
  _vide->setAlignment(Qt::AlignCenter);
  _liste = new QListView;
  _liste->setObjectName(QStringLiteral("listeRapport"));
  // The view measures one row and reuses the result for the others, which holds as long as the
  // delegate's sizeHint() ignores the row's content.
  _liste->setUniformItemSizes(true);
  _liste->setFrameShape(QFrame::NoFrame);
  _liste->setSelectionMode(QAbstractItemView::NoSelection);
  _modele = new ModeleRapportPoints(this);
  _liste->setModel(_modele);
  _liste->setItemDelegate(new DelegueRapport(_liste));
  _zone->addWidget(_vide);
  _zone->addWidget(_liste);
  racine->addWidget(_zone, 1);

  _pied = surface::cadre(nullptr, "panneau", QStringLiteral("piedRapport"));
  auto* lPied = disposition::ligne(_pied, {16, 10, 16, 10}, 18);
  _nbClients = libelle::enveloppe(QString());
  _nbClients->setObjectName(QStringLiteral("nombreClients"));
  lPied->addWidget(_nbClients, 1);
  _totalGagnes = chiffreRapport(lPied, QStringLiteral("Gagnés"), QStringLiteral("totalGagnes"), false);
  _totalDepenses = chiffreRapport(lPied, QStringLiteral("Dépensés"), QStringLiteral("totalDepenses"), false);
  _totalRestants = chiffreRapport(lPied, QStringLiteral("Restants"), QStringLiteral("totalRestants"), true);
  racine->addWidget(_pied);
  _pied->hide();

  // activated fires on a user's choice only. currentIndexChanged would also fire when charger()
  // refills the box or lire() sets its index, and would start lire() again.
  connect(_portee, &QComboBox::activated, this,
          [this](int i) { choisirSuccursale(_portee->itemData(i).toString()); });
  connect(_periode, &QPushButton::clicked, this,
          [this] { lancerTache(choisirPeriode(), QStringLiteral("Période du rapport")); });
  connect(_retirer, &QToolButton::clicked, this, &FideliteRapportScreen::retirerPeriode);
  connect(_exporter, &QToolButton::clicked, this,
          [this] { lancerTache(exporterPdf(), QStringLiteral("Rapport des points en PDF")); });
  clavier::retour(this);
  // A zero-delay single shot runs when control returns to the event loop, and start() on a pending
  // timer restarts it. Several filter changes in one turn thus cost one read: two calls to lire()
  // take _demandes from 4 to 6, and a single lecture() leaves with number 6.
  _lectureDifferee = new QTimer(this);
  _lectureDifferee->setSingleShot(true);
  _lectureDifferee->setInterval(0);
  connect(_lectureDifferee, &QTimer::timeout, this, [this] {
    // The filters are read when the timer fires, not when it starts, so the last change counts.
    // Without both dates, two empty strings ask for no period.
    const bool periode = _debut.isValid() && _fin.isValid();
    const QString debut = periode ? _debut.toString(formatsDate::kJourStocke) : QString();
    const QString fin = periode ? _fin.toString(formatsDate::kJourStocke) : QString();
    lancerTache(lecture(debut, fin, _suc, _demandes), QStringLiteral("Lecture du rapport des points"));
  });
  lancerTache(charger(), QStringLiteral("Rapport des points"));
  // A reload through this callback keeps the user's scope and period, since charger() rebuilds the
  // choices without touching _suc, _debut or _fin.
  suiviReception::suivre(this, {QStringLiteral("gestion_fidelite")}, [this] { return charger(); });
}

FideliteRapportScreen::~FideliteRapportScreen() {
  // The model lets go first, so that the clients' rows are freed with the last reference, off the UI thread.
  _modele->remplacer({});
  abandonnerHorsFil(std::move(_lignes));
}

QCoro::Task<> FideliteRapportScreen::charger() {
  // The screen may be closed while a query is pending; the guarded pointer is tested after a wait,
  // before members are used again.
  QPointer<FideliteRapportScreen> self(this);
  _chargement = true;
  auto& p = PreferencesStore::instance();
  _idm = p.getString(QStringLiteral("idm")).value_or(QString());
  _idsuc = p.getString(QStringLiteral("idsuc")).value_or(QString());
  _entreprise = p.getString(QStringLiteral("entreprise")).value_or(QString());
  _nomSuc = p.getString(QStringLiteral("nomsuccursale")).value_or(QString());
  // The empty id stands for the whole firm and is put first: lire() relies on finding it at index
  // 0.
  QList<QPair<QString, QString>> choix{{QString(), kTouteEntreprise}};
  try {
    Executor* db = co_await DatabaseService::instance().database();
    if (!self) co_return;
    // The choices come from the points rows themselves, so a branch without any stored row for
    // this firm is not offered.
    for (const Row& r :
         db->rawQuery(QStringLiteral("SELECT DISTINCT id_suc FROM gestion_fidelite WHERE idm = ? AND "
                                     "COALESCE(id_suc,'') <> '' ORDER BY id_suc"),
                      {_idm})) {
      const QString id = r.value(QStringLiteral("id_suc")).toString();
      if (id == _idsuc)
        choix.append({id, _nomSuc.isEmpty() ? QStringLiteral("Cette succursale")
                                            : _nomSuc + QStringLiteral(" (ici)")});
      else
        choix.append({id, QStringLiteral("Succursale ") + id});
    }
  } catch (const std::exception&) {
    // the drop-down offers what was gathered
  }
  // Tested again here because an exception raised by the wait jumps over the test inside the try
  // block.
  if (!self) co_return;
  _choix = choix;
  // Refilling loses the box's current entry; lire() puts it back from _suc, so it has to come
  // after the loop.
  _portee->clear();
  for (const auto& [id, libelle] : _choix) _portee->addItem(libelle, id);
  lire();
}

QString FideliteRapportScreen::portee() const {
  for (const auto& [id, libelle] : _choix)
    if (id == _suc) return libelle;
  return kTouteEntreprise;
}

void FideliteRapportScreen::choisirSuccursale(const QString& id) {
  _suc = id;
  lire();
}

// Two invalid dates mean "no period", which is how retirerPeriode() clears it. The dates are
// stored before lire(), which derives the button, the help text and the read from them.
void FideliteRapportScreen::poserPeriode(const QDate& debut, const QDate& fin) {
  _debut = debut;
  _fin = fin;
  lire();
}

void FideliteRapportScreen::retirerPeriode() { poserPeriode(QDate(), QDate()); }

QCoro::Task<> FideliteRapportScreen::choisirPeriode() {
  QPointer<FideliteRapportScreen> self(this);
  // The last day offered is the date 86400 seconds from now, one day past today, and the current
  // period is passed in as the starting choice.
  const auto choix = co_await dialogueDate::choisirPeriode(
      this, QStringLiteral("Période des points gagnés et dépensés"), QDate(2020, 1, 1),
      horloge::maintenant().addSecs(86400).date(), QStringLiteral("Valider"), {_debut, _fin});
  // Closing the picker without a choice leaves the filters as they were and starts no read.
  if (!self || !choix) co_return;
  poserPeriode(choix->first, choix->second);
}

void FideliteRapportScreen::lire() {
  _chargement = true;
  // The box follows _suc, not the other way round, so a scope set from code shows there too.
  const int i = _portee->findData(_suc);
  _portee->setCurrentIndex(i >= 0 ? i : 0);
  const bool periode = _debut.isValid() && _fin.isValid();
  _periode->setText(periode ? QStringLiteral("Période choisie") : QStringLiteral("Période"));
  _retirer->setVisible(periode);
  _aide->setText(
      !_suc.isEmpty()
          ? QStringLiteral("Points gagnés et dépensés ") + libellePeriode(_debut, _fin) +
                QStringLiteral(" dans cette succursale. La colonne « restant » reste le solde réel du "
                               "client : un compte de fidélité s'ouvre dans un point de vente et se "
                               "dépense dans tous.")
          : QStringLiteral("Points gagnés et dépensés ") + libellePeriode(_debut, _fin) +
                QStringLiteral(", dans toute l'entreprise."));
  // The previous figures belong to the former filters; they are hidden until afficher() has the
  // new ones.
  _carteNatures->hide();
  _pied->hide();
  _zone->setCurrentIndex(0);
  // A read still under way no longer shows; the new one starts once this turn's changes are made.
  ++_demandes;
  _lectureDifferee->start();
}

// Works on its argument alone, with no member of the screen, which lets lecture() run it on a
// worker thread even if the screen closes meanwhile.
FideliteRapportScreen::Totaux FideliteRapportScreen::additionner(const Rows& lignes) {
  return {totalRapport(lignes, QStringLiteral("accumule")), totalRapport(lignes, QStringLiteral("utilise")),
          totalRapport(lignes, QStringLiteral("restant"))};
}

// The filters are passed by value, so they stay fixed across the waits while the user may already
// be changing the members. `numero` is the value of _demandes when the read was launched.
QCoro::Task<> FideliteRapportScreen::lecture(QString debut, QString fin, QString suc, int numero) {
  QPointer<FideliteRapportScreen> self(this);
  Rows lignes;
  QVariantMap natures;
  Totaux totaux;
  QString erreur;
  try {
    lignes = co_await FideliteService::rapportPoints(debut, fin, suc);
    if (!self) co_return;
    natures = co_await FideliteService::totauxParNature(debut, fin, suc);
    if (!self) co_return;
    // A firm's year is tens of thousands of clients: summed on the UI thread, it stalled the screen.
    totaux = co_await QtConcurrent::run(&FideliteRapportScreen::additionner, lignes);
  } catch (const std::exception& e) {
    // A failure at any of the three steps drops everything, so rows never appear beside missing
    // natures or sums.
    lignes.clear();
    natures.clear();
    erreur = QString::fromUtf8(e.what());
  }
  // Only the latest read shows: an earlier scope ending last would contradict the filters.
  if (!self || numero != _demandes) co_return;
  _lignes = lignes;
  _totaux = erreur.isEmpty() ? totaux : Totaux();
  _natures = natures;
  // Reached by the latest read only; an overtaken one left above, and the screen still counts as
  // loading.
  _chargement = false;
  afficher();
  // Comes after afficher(), which has already replaced the waiting page with the empty one, so a
  // failed read does not leave the screen waiting.
  if (!erreur.isEmpty()) ef::resultat(this, QStringLiteral("Lecture impossible : ") + erreur, false);
}

void FideliteRapportScreen::afficher() {
  _exporter->setEnabled(!_lignes.isEmpty());
  // The blocks of the previous read are removed first; otherwise each refresh would add a second
  // set below them.
  disposition::vider(_natureCol);
  bool uneNature = false;
  for (const NatureRapport& n : kNaturesRapport) {
    const double v = lecteurNombre::valeur(_natures.value(QString::fromLatin1(n.cle))).value_or(0);
    // A nature at zero, missing or unreadable gets no block. With ENTREPRISE at 0, MONNAIE at 150
    // and ACHAT absent, one block is built and the card shows; with none built, it stays hidden.
    if (v == 0) continue;
    uneNature = true;
    auto* bloc = new QWidget;
    bloc->setObjectName(QStringLiteral("nature_") + QString::fromLatin1(n.cle));
    auto* col = disposition::colonne(bloc, {}, 2);
    auto* r = new QHBoxLayout;
    auto* t = libelle::enveloppe(QString::fromUtf8(n.titre));
    auto* val = libelle::enveloppe(montants::formatQuantiteFr(v) + QStringLiteral(" pts"));
    val->setObjectName(QStringLiteral("valeurNature"));
    val->setWordWrap(false);
    for (QLabel* l : {t, val}) {
      QFont f = l->font();
      f.setWeight(QFont::DemiBold);
      l->setFont(f);
    }
    r->addWidget(t, 1);
    r->addWidget(val);
    col->addLayout(r);
    col->addWidget(libelle::enveloppe(QString::fromUtf8(n.explication), nullptr, "petit"));
    _natureCol->addWidget(bloc);
  }
  _carteNatures->setVisible(uneNature);
  // Done before the empty case returns, so that the model also lets go of the former rows when
  // there is nothing to show.
  _modele->remplacer(_lignes);
  if (_lignes.isEmpty()) {
    _vide->setText(
        !_suc.isEmpty()
            ? QStringLiteral("Aucun point enregistré dans cette succursale sur la période choisie.")
            : QStringLiteral("Aucun point enregistré pour le moment."));
    // Page 1 is the text and page 2 the list, in the order the constructor added them; page 0 is
    // the waiting page chosen by lire().
    _zone->setCurrentIndex(1);
    _pied->hide();
    return;
  }
  _zone->setCurrentIndex(2);
  _nbClients->setText(QString::number(_lignes.size()) + QStringLiteral(" client(s)"));
  // The sums were made during lecture(); adding them up here would bring the work back to the UI
  // thread.
  _totalGagnes->setText(montants::formatQuantiteFr(_totaux.gagnes));
  _totalDepenses->setText(montants::formatQuantiteFr(_totaux.depenses));
  _totalRestants->setText(montants::formatQuantiteFr(_totaux.restants));
  _pied->show();
}

// Builds the document from the rows already held, without a new query. An empty _suc means the
// whole firm, and uneSuccursale tells the layout which case it is.
QByteArray FideliteRapportScreen::pdf(int* pages) const {
  RapportPointsPdf r;
  r.entreprise = _entreprise;
  r.succursale = _nomSuc;
  r.portee = portee();
  r.periode = libellePeriode(_debut, _fin);
  r.uneSuccursale = !_suc.isEmpty();
  r.lignes = _lignes;
  return produireRapportPointsPdf(r, pages);
}

QCoro::Task<> FideliteRapportScreen::exporterPdf() {
  QPointer<FideliteRapportScreen> self(this);
  QString erreur;
  QString temporaire;
  try {
    // The file is written before the user is asked, so a failure shows at once and the three
    // actions start from the same document. An exception while building the PDF ends in the same
    // message as a failed write.
    temporaire = ecrireTemporaireRapport(pdf(), &erreur);
  } catch (const std::exception& e) {
    erreur = QString::fromUtf8(e.what());
  }
  if (temporaire.isEmpty()) {
    ef::resultat(this, QStringLiteral("Impossible d'écrire le rapport : ") + erreur, false);
    co_return;
  }
  const int action = co_await choisirActionRapport(this);
  // The dialog can outlast the screen; without this test the branches below would use a destroyed
  // object. An action of -1 matches none of them, and nothing more happens.
  if (!self) co_return;
  if (action == 0) {
    partage::partagerOuSignaler(this, temporaire, QStringLiteral("Rapport des points"), QString());
  } else if (action == 1) {
    // With no navigator found for this widget, the viewer is simply not opened; the file has been
    // written all the same.
    if (auto* n = Navigateur::de(this))
      n->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), temporaire}});
  } else if (action == 2) {
    // The viewer then opens the saved copy, not the working file, so what the user sees is the
    // file that was kept.
    const QString copie = sauvegarderRapport(temporaire, &erreur);
    if (copie.isEmpty()) {
      ef::resultat(this, QStringLiteral("Impossible d'écrire le rapport : ") + erreur, false);
      co_return;
    }
    if (auto* n = Navigateur::de(this))
      n->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), copie}});
  }
}
