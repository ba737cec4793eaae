/*
 * Lists the workers' presences over a chosen period, as a table on a wide page and as cards on a
 * narrow one, and lets the user point by hand, delete, synchronise and print. Both views read one
 * ModeleLignes, which _loadPresences() refills through registrePresence; afficher() then picks the
 * visible page. Each action is a coroutine started by lancerTache, so the screen may be gone when
 * a wait ends: a QPointer is tested before members are used again. Request numbers keep a slow,
 * older answer from overwriting a newer one.
 */
#include "secteurs/personnel/presences_travailleur_screen.h"

#include <qcoro/qcorofuture.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "clients/feuilles_clients.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "impression/polices_pdf.h"
#include "impression/rapport_genere.h"
#include "secteurs/personnel/rapport_presence_travailleur.h"
#include "secteurs/personnel/suppression_personnel.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/bouton_flottant.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/dialogue_heure.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/modele_lignes.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace presencesTravailleurScreen {
namespace {
const QString kContexte = QStringLiteral("Présence des travailleurs");
// From this page width up, afficher() shows the table; at 819 and below it shows the cards.
constexpr int kLargeurTable = 820;
}  // namespace

namespace {
// These are indexes into _pile, so the order must match that of the addWidget calls in the
// constructor.
enum Page { kAttente, kVide, kTable, kCartes };
// The order matches the header list. The delete column stays last because it exists for
// administrators only: leaving it out then shifts no other column.
enum Colonne { kDate, kNom, kArrivee, kStatutArrivee, kRetour, kStatutDepart, kSupprimer };
}  // namespace

namespace {
// A missing or null time shows a dash; an empty string is shown as it is.
QString heure(const Row& l, const char* cle) {
  const QVariant v = l.value(QString::fromLatin1(cle));
  return v.isNull() || !v.isValid() ? QStringLiteral("—") : v.toString();
}

// One row as a card: the name, the date, the delete mark of an administrator and two chips.
class Carte : public QStyledItemDelegate {
 public:
  // The delegate keeps the model's pointer without owning it, and leaves the deletion itself to
  // the callback.
  Carte(ModeleLignes* modele, bool admin, std::function<void(const Row&)> supprimer, QObject* parent)
      : QStyledItemDelegate(parent), _modele(modele), _admin(admin), _supprimer(std::move(supprimer)) {}
  // The height is the same for each row, which the list relies on through setUniformItemSizes. Of
  // the 112 pixels the card keeps 104; its chips end at 40 + 56 = 96, leaving 8 below them.
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override {
    return QSize(o.rect.width(), 112);
  }
  // Used for painting and for the click test, so the mark and its active area stay together. In a
  // row 400 wide the card runs from 2 to 398 and the mark from 358 to 388.
  static QRectF corbeille(const QRectF& carte) { return QRectF(carte.right() - 40, carte.top() + 8, 30, 26); }
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const Row l = _modele->ligne(i.row());
    const theme::Couleurs& c = theme::couleurs();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The same inset is applied in editorEvent; changing one alone would move the drawn mark away
    // from where it answers.
    const QRectF carte = QRectF(o.rect).adjusted(2, 4, -2, -4);
    p->setPen(QPen(c.separateur, 1));
    p->setBrush(c.surface);
    p->drawRoundedRect(carte, 12, 12);
    QFont f = o.font;
    f.setBold(true);
    p->setFont(f);
    p->setPen(c.texte);
    // The line ends 52 before the card's right edge, 12 short of the delete mark, so the date does
    // not run under it.
    const QRectF haut(carte.left() + 12, carte.top() + 8, carte.width() - 64, 24);
    // The name is measured in the bold font it is drawn with and cut at 70 % of the line, which
    // keeps room for the date on the right.
    p->drawText(haut, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(f).elidedText(enTexte::champ(l, "nom_travailleur"), Qt::ElideRight,
                                           int(haut.width() * 0.7)));
    p->setFont(o.font);
    p->setPen(c.discret);
    p->drawText(haut, Qt::AlignRight | Qt::AlignVCenter, enTexte::champ(l, "date_presence"));
    if (_admin) {
      p->setPen(c.erreur);
      p->drawText(corbeille(carte), Qt::AlignCenter, QStringLiteral("🗑"));
    }
    // Two chips share the width left by three gaps of 12: a card 396 wide gives 180 to each.
    const double y = carte.top() + 40, w = (carte.width() - 36) / 2;
    puce(p, QRectF(carte.left() + 12, y, w, 56),
         QStringLiteral("Arrivée ") + enTexte::champ(l, "heure_arrivee"), registrePresence::statutArrivee(l),
         o.font);
    puce(p, QRectF(carte.left() + 24 + w, y, w, 56),
         QStringLiteral("Retour ") + enTexte::champ(l, "heure_retour"), registrePresence::statutDepart(l),
         o.font);
    p->restore();
  }
  // Views pass mouse events here before any editing, which lets a painted mark act as a button.
  // Acting on the release gives one call per click, and returning false leaves other events to the
  // list.
  bool editorEvent(QEvent* e, QAbstractItemModel*, const QStyleOptionViewItem& o,
                   const QModelIndex& i) override {
    if (!_admin || e->type() != QEvent::MouseButtonRelease) return false;
    const QRectF carte = QRectF(o.rect).adjusted(2, 4, -2, -4);
    if (!corbeille(carte).contains(static_cast<QMouseEvent*>(e)->position())) return false;
    _supprimer(_modele->ligne(i.row()));
    return true;
  }

 private:
  // The upper half holds the time and the lower half the status: with a height of 56, the texts
  // take 6 to 28 and 28 to 50.
  static void puce(QPainter* p, const QRectF& r, const QString& heure, const registrePresence::Libelle& l,
                   const QFont& police) {
    QColor fond = l.couleur;
    // An alpha of 36 out of 255 leaves a light tint of the status colour, on which the text stays
    // legible.
    fond.setAlpha(36);
    p->setPen(Qt::NoPen);
    p->setBrush(fond);
    p->drawRoundedRect(r, 10, 10);
    p->setFont(police);
    p->setPen(theme::couleurs().texte);
    p->drawText(r.adjusted(10, 6, -10, -r.height() / 2), Qt::AlignLeft | Qt::AlignVCenter, heure);
    QFont g = police;
    g.setBold(true);
    p->setFont(g);
    // The status colour is shifted away from the background: lighter on the dark theme, darker on
    // the light one.
    p->setPen(theme::estSombre() ? l.couleur.lighter(150) : l.couleur.darker(115));
    p->drawText(r.adjusted(10, r.height() / 2, -10, -6), Qt::AlignLeft | Qt::AlignVCenter, l.texte);
  }
  ModeleLignes* _modele;
  bool _admin;
  std::function<void(const Row&)> _supprimer;
};

// The exchange's wait: the user cannot dismiss it.
class Attente : public QDialog {
 public:
  explicit Attente(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("attenteSynchro"));
    setModal(true);
    // Removes the title bar's close button; the keyboard and other close requests are handled by
    // reject() below.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* v = new QVBoxLayout(this);
    v->addWidget(new Anneau(36, this), 0, Qt::AlignCenter);
    auto* t = new QLabel(QStringLiteral("Synchronisation en cours…"), this);
    t->setAlignment(Qt::AlignCenter);
    v->addWidget(t);
  }
  // Escape and a close request both end in reject(), so an empty body keeps the dialog up.
  // accept() does not pass through it, and that is how _sync() closes the wait.
  void reject() override {}
};

// The working copy written on a worker thread: its path, or the error's text.
QFuture<std::pair<QString, QString>> produire(Rows lignes, rapportPresence::Entete entete) {
  // The report's font registers itself on this thread: the worker would crash registering it.
  polices_pdf::famille();
  // The rows and the header are moved into the task, so the worker owns its data and never reads
  // the screen or the model.
  return QtConcurrent::run(
      [lignes = std::move(lignes), entete = std::move(entete)]() -> std::pair<QString, QString> {
        // Errors become text here, so the caller has one result to test: an empty second member
        // means the path in the first is usable.
        try {
          const QString c = rapportGenere::ecrireCopieTravail(rapportPresence::pdf(lignes, entete),
                                                              QStringLiteral("rapport_presence"));
          return {c, c.isEmpty() ? QStringLiteral("Écriture du PDF impossible") : QString()};
        } catch (const std::exception& e) {
          return {QString(), texteErreur(e)};
        }
      });
}
}  // namespace
}  // namespace presencesTravailleurScreen

PresencesTravailleurScreen::PresencesTravailleurScreen(const QVariant& idSuc, const QVariant& nomSuccursale,
                                                       QWidget* parent)
    : QWidget(parent), _ctx(registrePresence::Contexte::lire(idSuc, nomSuccursale)) {
  setObjectName(QStringLiteral("PresencesTravailleurScreen"));
  const QDateTime maintenant = horloge::maintenant();
  // The starting period runs from the first of the current month to today: on the 17th it covers
  // 17 days.
  _debut = QDate(maintenant.date().year(), maintenant.date().month(), 1);
  _fin = maintenant.date();
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("Présence des travailleurs"), &droite));
  auto* bouton = boutonMenu(this, QStringLiteral("menuPresences"));
  _menu = new QMenu(bouton);
  _menu
      ->addAction(QStringLiteral("Rapport PDF"), this,
                  [this] { lancerTache(_rapportPdf(), presencesTravailleurScreen::kContexte); })
      ->setObjectName(QStringLiteral("rapport"));
  // Import and export exist only for a context that works on the local database; online, the menu
  // holds the report alone. The choice is made once, when the screen is built.
  if (!_ctx.enLigne) {
    _menu
        ->addAction(
            QStringLiteral("Importer (web → local)"), this,
            [this] { lancerTache(_sync(QStringLiteral("import")), presencesTravailleurScreen::kContexte); })
        ->setObjectName(QStringLiteral("import"));
    _menu
        ->addAction(
            QStringLiteral("Exporter (local → serveur)"), this,
            [this] { lancerTache(_sync(QStringLiteral("export")), presencesTravailleurScreen::kContexte); })
        ->setObjectName(QStringLiteral("export"));
  }
  bouton->setMenu(_menu);
  bouton->setPopupMode(QToolButton::InstantPopup);
  droite->addWidget(bouton);

  auto* corps = new QWidget(this);
  auto* col = disposition::colonne(corps, {12, 8, 12, 12});
  if (!_ctx.nomSuccursale.isEmpty()) {
    auto* succ = libelle::simple(_ctx.nomSuccursale, corps, "discret", QStringLiteral("succursale"));
    col->addWidget(succ);
  }
  _periode = new QPushButton(corps);
  _periode->setObjectName(QStringLiteral("periode"));
  _periode->setMinimumHeight(44);
  // The button carries a row of two labels instead of its own text. They let the mouse through, so
  // a press anywhere on the row reaches the button.
  auto* lp = disposition::ligne(_periode, {12, 0, 12, 0});
  _textePeriode = new QLabel(_periode);
  _textePeriode->setObjectName(QStringLiteral("textePeriode"));
  auto* modifier = libelle::simple(QStringLiteral("Modifier"), _periode, "accent");
  for (QLabel* l : {_textePeriode, modifier}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
  lp->addWidget(_textePeriode, 1);
  lp->addWidget(modifier);
  connect(_periode, &QPushButton::clicked, this,
          [this] { lancerTache(_pickRange(), presencesTravailleurScreen::kContexte); });
  col->addWidget(_periode);

  const bool admin = _ctx.admin();
  QStringList entetes{QStringLiteral("Date"),    QStringLiteral("Travailleur"),
                      QStringLiteral("Arrivée"), QStringLiteral("Statut arrivée"),
                      QStringLiteral("Retour"),  QStringLiteral("Statut départ")};
  // The delete column has an empty heading, but the entry is needed: the number of headings has to
  // cover the column.
  if (admin) entetes << QString();
  // The lambda answers for one cell and one role at a time, straight from the row. The statuses
  // are computed from it on demand, so text and colour agree without being stored.
  _modele = new ModeleLignes(
      QStringLiteral("iu"),
      [](const Row& l, int colonne, int role) -> QVariant {
        if (role == Qt::DisplayRole) {
          switch (colonne) {
            case presencesTravailleurScreen::kDate:
              return enTexte::champ(l, "date_presence");
            case presencesTravailleurScreen::kNom:
              return enTexte::champ(l, "nom_travailleur");
            case presencesTravailleurScreen::kArrivee:
              return presencesTravailleurScreen::heure(l, "heure_arrivee");
            case presencesTravailleurScreen::kStatutArrivee:
              return registrePresence::statutArrivee(l).texte;
            case presencesTravailleurScreen::kRetour:
              return presencesTravailleurScreen::heure(l, "heure_retour");
            case presencesTravailleurScreen::kStatutDepart:
              return registrePresence::statutDepart(l).texte;
            case presencesTravailleurScreen::kSupprimer:
              return QStringLiteral("🗑");
          }
        }
        if (role == Qt::ForegroundRole) {
          if (colonne == presencesTravailleurScreen::kStatutArrivee)
            return registrePresence::statutArrivee(l).couleur;
          if (colonne == presencesTravailleurScreen::kStatutDepart)
            return registrePresence::statutDepart(l).couleur;
          if (colonne == presencesTravailleurScreen::kSupprimer) return theme::couleurs().erreur;
        }
        if (role == Qt::ToolTipRole && colonne == presencesTravailleurScreen::kSupprimer)
          return QStringLiteral("Supprimer");
        // An invalid QVariant tells the view to use its default for that role.
        return {};
      },
      this, entetes);

  _pile = new QStackedWidget(corps);
  auto* attente = new QWidget(_pile);
  (new QVBoxLayout(attente))->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  _pile->addWidget(attente);
  auto* vide = libelle::simple(QStringLiteral("Aucune présence sur cette période."), _pile, "discret",
                               QStringLiteral("vide"));
  vide->setAlignment(Qt::AlignCenter);
  _pile->addWidget(vide);
  _table = new QTableView(_pile);
  _table->setObjectName(QStringLiteral("tablePresences"));
  _table->setModel(_modele);
  _table->verticalHeader()->hide();
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The general mode is set first, then the name column is made to stretch; in the reverse order
  // the general call would undo the exception.
  _table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  _table->horizontalHeader()->setSectionResizeMode(presencesTravailleurScreen::kNom, QHeaderView::Stretch);
  _table->setColumnWidth(presencesTravailleurScreen::kDate, 100);
  for (int c : {presencesTravailleurScreen::kArrivee, presencesTravailleurScreen::kRetour})
    _table->setColumnWidth(c, 80);
  for (int c : {presencesTravailleurScreen::kStatutArrivee, presencesTravailleurScreen::kStatutDepart})
    _table->setColumnWidth(c, 130);
  // Without the administrator's column this section does not exist, so its width must not be set.
  if (admin) _table->setColumnWidth(presencesTravailleurScreen::kSupprimer, 44);
  // The table has no button in the cell: a click on the delete column plays that part, and clicks
  // elsewhere only select.
  connect(_table, &QTableView::clicked, this, [this](const QModelIndex& i) {
    if (_ctx.admin() && i.column() == presencesTravailleurScreen::kSupprimer)
      lancerTache(_deletePresence(_modele->ligne(i.row())), presencesTravailleurScreen::kContexte);
  });
  _pile->addWidget(_table);
  _cartes = new QListView(_pile);
  _cartes->setObjectName(QStringLiteral("cartesPresences"));
  _cartes->setModel(_modele);
  _cartes->setFrameShape(QFrame::NoFrame);
  _cartes->setUniformItemSizes(true);
  _cartes->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Each route to a deletion, here and in the table, ends in _deletePresence(), which asks for the
  // role again.
  _cartes->setItemDelegate(new presencesTravailleurScreen::Carte(
      _modele, admin,
      [this](const Row& l) { lancerTache(_deletePresence(l), presencesTravailleurScreen::kContexte); },
      _cartes));
  _pile->addWidget(_cartes);
  col->addWidget(_pile, 1);
  racine->addWidget(corps, 1);

  // Added to no layout: the button floats above the content and resizeEvent() places it.
  _pointer = bouton::simple(QStringLiteral("+  Pointer"), this, "primaire", QStringLiteral("pointer"));
  _pointer->setProperty("forme", "pilule");
  _pointer->setMinimumHeight(48);
  connect(_pointer, &QPushButton::clicked, this,
          [this] { lancerTache(_manualPointer(), presencesTravailleurScreen::kContexte); });
  clavier::retour(this);
  clavier::premierFocus(this, _periode);
  majPeriode();
  afficher();
  // Started once the widgets exist, because the coroutine runs at once up to its first wait and
  // may already touch them.
  lancerTache(_init(), presencesTravailleurScreen::kContexte);
  // The same reload is handed over for the two tables this screen shows data from, so it must
  // remain callable at any time after construction; the request numbers allow overlapping runs.
  suiviReception::suivre(this, {QStringLiteral("presences_travailleur"), QStringLiteral("travailleurs")},
                         [this] { return _init(); });
}

// The model holds the only list of presences; there is no second copy to keep in step.
const Rows& PresencesTravailleurScreen::lignes() const { return _modele->lignes(); }

// Only rewrites the label, so it has to be called after each change of _debut or _fin.
void PresencesTravailleurScreen::majPeriode() {
  _textePeriode->setText(QStringLiteral("📅  Du ") + _debut.toString(formatsDate::kJour) +
                         QStringLiteral(" au ") + _fin.toString(formatsDate::kJour));
}

// Loading is tested first, so an empty model is not announced as an empty period while its answer
// is still awaited. The width counts only when there are rows to show.
void PresencesTravailleurScreen::afficher() {
  if (_chargement)
    _pile->setCurrentIndex(presencesTravailleurScreen::kAttente);
  else if (_modele->lignes().isEmpty())
    _pile->setCurrentIndex(presencesTravailleurScreen::kVide);
  else
    _pile->setCurrentIndex(width() >= presencesTravailleurScreen::kLargeurTable
                               ? presencesTravailleurScreen::kTable
                               : presencesTravailleurScreen::kCartes);
}

void PresencesTravailleurScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  boutonFlottant::placer(_pointer, this);
  // Crossing the width limit swaps table and cards here; both share the model, so nothing is
  // loaded again.
  afficher();
}

// Both loads are started before either is awaited, so they overlap instead of following one
// another. Each handles its own exceptions, so a failed load still reaches the end and takes the
// waiting page away.
QCoro::Task<> PresencesTravailleurScreen::_init() {
  QPointer<PresencesTravailleurScreen> self(this);
  auto presences = _loadPresences();
  auto travailleurs = _loadTravailleurs();
  co_await presences;
  co_await travailleurs;
  if (!self) co_return;
  _chargement = false;
  afficher();
}

QCoro::Task<> PresencesTravailleurScreen::_loadTravailleurs() {
  QPointer<PresencesTravailleurScreen> self(this);
  // Numbers the request. If call 1 is still waiting when call 2 starts, the counter is 2 and the
  // answer to 1 is dropped on arrival, even if it comes last.
  const int demande = ++_genTravailleurs;
  try {
    Rows t = co_await registrePresence::chargerTravailleurs(_ctx);
    if (!self || demande != _genTravailleurs) co_return;
    _travailleurs = std::move(t);
  } catch (const std::exception&) {
    // The list of workers only feeds the pointing sheet: the previous one stays.
  }
}

// Reads the period at the moment of the call, so a change of period needs a new call. An outdated
// request is dropped whether it succeeds or fails, which also spares the user an error about a
// period no longer shown. After a current failure the former rows stay in the model.
QCoro::Task<> PresencesTravailleurScreen::_loadPresences() {
  QPointer<PresencesTravailleurScreen> self(this);
  const int demande = ++_genLignes;
  try {
    Rows l = co_await registrePresence::chargerPresences(_ctx, _debut, _fin);
    if (!self || demande != _genLignes) co_return;
    _modele->remplacer(std::move(l));
  } catch (const std::exception& e) {
    if (!self || demande != _genLignes) co_return;
    Avis::erreur(QStringLiteral("Erreur chargement présences : ") + texteErreur(e), Avis::kDureeCourteMs,
                 window());
  }
  // The row count may have gone to or from zero, so the visible page is chosen again; while
  // _chargement is set the ring stays.
  afficher();
}

// Changes the dates and their label without loading anything: the caller has to reload for the
// rows to match.
void PresencesTravailleurScreen::setPeriode(QDate debut, QDate fin) {
  _debut = debut;
  _fin = fin;
  majPeriode();
}

QCoro::Task<> PresencesTravailleurScreen::_pickRange() {
  QPointer<PresencesTravailleurScreen> self(this);
  // The choice is bounded from the first of January 2020 to today and starts from the current
  // period. No value comes back when the user gives up, and the period then stays as it was.
  const auto choix = co_await dialogueDate::choisirPeriode(this, QStringLiteral("Période"), QDate(2020, 1, 1),
                                                           horloge::maintenant().date(), QStringLiteral("OK"),
                                                           std::pair{_debut, _fin});
  if (!self || !choix) co_return;
  setPeriode(choix->first, choix->second);
  // Puts the ring in place of the rows, which belong to the former period, until the new ones
  // arrive.
  _chargement = true;
  afficher();
  co_await _loadPresences();
  if (!self) co_return;
  _chargement = false;
  afficher();
}

// The row is taken by value: the coroutine waits for the user's answer, and the model may be
// refilled in the meantime.
QCoro::Task<> PresencesTravailleurScreen::_deletePresence(Row ligne) {
  // The role is checked here as well as in the views, so the rule holds for any caller of this
  // method.
  if (!_ctx.admin()) {
    Avis::erreur(QStringLiteral("Seul un administrateur peut supprimer une présence."), Avis::kDureeCourteMs,
                 window());
    co_return;
  }
  const QString iu = enTexte::champ(ligne, "iu");
  // The fields are filled by position: the row's key, the dialog's name, title and question, the
  // message on success, then the deletion and the reload that follows. The deletion owns copies of
  // the context and the key, so it does not depend on this coroutine's locals.
  SuppressionPersonnel s{iu,
                         QStringLiteral("dialogueSupprimerPresence"),
                         QStringLiteral("Supprimer la présence"),
                         QStringLiteral("Supprimer la présence de « ") +
                             enTexte::champ(ligne, "nom_travailleur") + QStringLiteral(" » du ") +
                             enTexte::champ(ligne, "date_presence") + QStringLiteral(" ?"),
                         QStringLiteral("Présence supprimée."),
                         [ctx = _ctx, iu] { return registrePresence::supprimer(ctx, iu); },
                         [this] { return _loadPresences(); }};
  co_await supprimerLignePersonnel(this, std::move(s));
}

// Opens a sheet for the worker, the kind, the date and the time, waits for it to close, then hands
// the values to _doPointer(). The date and time buttons open further dialogs on top without
// closing the sheet.
QCoro::Task<> PresencesTravailleurScreen::_manualPointer() {
  QPointer<PresencesTravailleurScreen> self(this);
  if (_travailleurs.isEmpty()) {
    Avis::erreur(QStringLiteral("Aucun travailleur trouvé."), Avis::kDureeCourteMs, window());
    co_return;
  }
  QVBoxLayout* corps = nullptr;
  QPointer<QDialog> f = feuillesClients::feuille(this, QStringLiteral("feuillePointage"), &corps);
  auto* titre = libelle::simple(QStringLiteral("Pointage manuel"), f, "titre");
  corps->addWidget(titre);
  auto* choix = new QComboBox(f);
  choix->setObjectName(QStringLiteral("travailleurPointage"));
  choix->setPlaceholderText(QStringLiteral("Travailleur *"));
  choix->setAccessibleName(QStringLiteral("Travailleur"));
  // Each entry reads "name — function", or the name alone when the function is blank.
  for (const Row& t : _travailleurs) {
    const QString fonction = enTexte::champ(t, "fonction").trimmed();
    choix->addItem(enTexte::champ(t, "nom") +
                   (fonction.isEmpty() ? QString() : QStringLiteral(" — ") + fonction));
  }
  // A combo box may select its first item by itself. Clearing the choice shows the placeholder and
  // makes the user pick a worker, which the save button checks.
  choix->setCurrentIndex(-1);
  corps->addWidget(choix);
  // The kind, date and time are shared by the click handlers, the nested dialogs and this
  // coroutine, which reads them after the sheet closes. Shared ownership keeps them alive for
  // whichever ends last.
  auto state = std::make_shared<std::tuple<QString, QDate, QTime>>(
      QStringLiteral("arrivee"), horloge::maintenant().date(), horloge::maintenant().time());
  auto* puces = new QHBoxLayout;
  auto* groupe = new QButtonGroup(f);
  for (const auto& [type, libelle] : {std::pair{"arrivee", "Arrivée"}, std::pair{"depart", "Départ"}}) {
    auto* b = bouton::simple(QString::fromUtf8(libelle), f, "puce",
                             QStringLiteral("puce_") + QString::fromLatin1(type));
    b->setCheckable(true);
    // The chip checked at the start must be the kind already held in the state, since checking it
    // here triggers no click.
    b->setChecked(QByteArray(type) == "arrivee");
    groupe->addButton(b);
    const QString t = QString::fromLatin1(type);
    // Only a click writes the kind; the loop's own string is copied because the handler outlives
    // the loop.
    connect(b, &QPushButton::clicked, f, [state, t] { std::get<0>(*state) = t; });
    puces->addWidget(b);
  }
  groupe->setExclusive(true);
  puces->addStretch();
  corps->addLayout(puces);
  auto* date = new QPushButton(f);
  date->setObjectName(QStringLiteral("datePointage"));
  auto* heure = new QPushButton(f);
  heure->setObjectName(QStringLiteral("heurePointage"));
  // Rewrites both buttons from the shared state, so each dialog only has to change its value and
  // call this.
  const std::function<void()> maj = [date, heure, state] {
    date->setText(QStringLiteral("📅  ") + std::get<1>(*state).toString(formatsDate::kJour));
    heure->setText(QStringLiteral("🕑  ") + std::get<2>(*state).toString(formatsDate::kHeure));
  };
  maj();
  connect(date, &QPushButton::clicked, f, [f, state, maj] {
    // The coroutine lambda captures nothing and receives its data as arguments. Captures would
    // live in the lambda object, which is destroyed at the end of this statement, whereas
    // parameters are copied into the coroutine's frame and survive its wait.
    lancerTache(
        [](QPointer<QDialog> d, std::shared_ptr<std::tuple<QString, QDate, QTime>> s,
           std::function<void()> m) -> QCoro::Task<> {
          const auto j =
              co_await dialogueDate::choisir(d, QStringLiteral("Date du pointage"), std::get<1>(*s),
                                             QDate(2020, 1, 1), horloge::maintenant().date());
          // The sheet may have closed under the date dialog, or the user may have given up; in
          // both cases the former date stays.
          if (!d || !j) co_return;
          std::get<1>(*s) = *j;
          m();
        }(f, state, maj),
        presencesTravailleurScreen::kContexte);
  });
  connect(heure, &QPushButton::clicked, f, [f, state, maj] {
    // Follows the pattern of the date button, arguments instead of captures included, and starts
    // from the time already chosen.
    lancerTache(
        [](QPointer<QDialog> d, std::shared_ptr<std::tuple<QString, QDate, QTime>> s,
           std::function<void()> m) -> QCoro::Task<> {
          const auto h =
              co_await dialogueHeure::choisir(d, QStringLiteral("Heure du pointage"), std::get<2>(*s));
          if (!d || !h) co_return;
          std::get<2>(*s) = *h;
          m();
        }(f, state, maj),
        presencesTravailleurScreen::kContexte);
  });
  corps->addWidget(date);
  corps->addWidget(heure);
  auto* enregistrer =
      bouton::simple(QStringLiteral("Enregistrer"), f, "primaire", QStringLiteral("enregistrerPointage"));
  enregistrer->setDefault(true);
  corps->addWidget(enregistrer);
  connect(enregistrer, &QPushButton::clicked, f, [f, choix] {
    // Index -1 means no worker was picked. The sheet then stays open with its other values intact;
    // only accept() lets the coroutine below go on.
    if (choix->currentIndex() < 0) {
      Avis::erreur(QStringLiteral("Choisissez un travailleur."), Avis::kDureeCourteMs, f);
      return;
    }
    f->accept();
  });
  feuillesClients::montrer(f, this);
  const int r = co_await dialogueDate::attendre(f);
  // Stops when the screen is gone, the sheet was dismissed or the sheet itself no longer exists.
  // The last test protects the use of its widgets just after.
  if (!self || r != QDialog::Accepted || !f) co_return;
  const Row travailleur = _travailleurs.value(choix->currentIndex());
  // The values are copied out of the shared state before the sheet is released.
  const auto [type, jour, temps] = *state;
  // Deferred deletion lets events still under way in the sheet finish before it is freed.
  f->deleteLater();
  co_await _doPointer(travailleur, type, jour, temps.toString(formatsDate::kHeure));
}

// The arguments are taken by value because they are used across waits. The message comes from
// registrePresence::pointer, and the reload that follows brings the new pointing into the list.
QCoro::Task<> PresencesTravailleurScreen::_doPointer(Row travailleur, QString type, QDate date,
                                                     QString heure) {
  QPointer<PresencesTravailleurScreen> self(this);
  try {
    const QString m = co_await registrePresence::pointer(_ctx, travailleur, type, date, heure);
    if (!self) co_return;
    Avis::info(m, Avis::kDureeLongueMs, window());
    co_await _loadPresences();
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeCourteMs, window());
  }
}

QCoro::Task<> PresencesTravailleurScreen::_rapportPdf() {
  QPointer<PresencesTravailleurScreen> self(this);
  // Takes its own copy of the rows, so a reload during the layout does not change what the report
  // holds.
  const Rows lignes = _modele->lignes();
  if (lignes.isEmpty())
    Avis::info(_ctx.enLigne
                   ? QStringLiteral("Aucune présence sur la période.")
                   : QStringLiteral("Aucune présence locale. Utilisez « Importer » pour récupérer les "
                                    "pointages web."),
               Avis::kDureeLongueMs, window());
  // Laid out off the interface thread: a month of rows makes some hundred and fifty pages.
  // A braced temporary held across the suspension is miscompiled by GCC 12: the header is built apart.
  rapportPresence::Entete entete;
  entete.debut = _debut;
  entete.fin = _fin;
  entete.succursale = _ctx.nomSuccursale;
  entete.entreprise = _ctx.entreprise;
  entete.nom = _ctx.nom;
  entete.moment = horloge::maintenant();
  const std::pair<QString, QString> fait = co_await presencesTravailleurScreen::produire(lignes, entete);
  if (!self) co_return;
  // The error text decides, not the path: a non-empty one covers both a failed layout and a file
  // that could not be written.
  if (!fait.second.isEmpty()) {
    Avis::erreur(QStringLiteral("Erreur génération du rapport : ") + fait.second, Avis::kDureeLongueMs,
                 window());
    co_return;
  }
  const QString copie = fait.first;
  // Remembered as soon as the file is written, before the user chooses what to do with it.
  _dernierPdf = copie;
  rapportGenere::Options o;
  o.titre = QStringLiteral("Rapport PDF");
  o.texte = QStringLiteral("Que voulez-vous faire ?");
  o.boutons = {rapportGenere::Partager, rapportGenere::Afficher, rapportGenere::Sauvegarder};
  o.textePartage = QStringLiteral("rapport_presence");
  // The callback holds a guarded pointer to the window instead of the screen, so it can run
  // without reading a destroyed object.
  QPointer<QWidget> fenetre = window();
  o.sauvegarde = [fenetre](const QString& travail) -> QString {
    const QString enregistre = rapportGenere::sauvegarder(travail, QStringLiteral("rapport_presence"));
    if (enregistre.isEmpty())
      Avis::erreur(QStringLiteral("Erreur sauvegarde : copie impossible"), Avis::kDureeCourteMs, fenetre);
    else
      Avis::succes(QStringLiteral("Enregistré : ") + enregistre, Avis::kDureeCourteMs, fenetre);
    // The saved copy is announced, not opened.
    return {};
  };
  co_await rapportGenere::proposer(QPointer<QWidget>(this), copie, std::move(o));
}

// Runs one exchange over the current period. "import" selects the first branch and any other mode
// exports.
QCoro::Task<> PresencesTravailleurScreen::_sync(QString mode) {
  QPointer<PresencesTravailleurScreen> self(this);
  // The wait is a child of the screen and would be destroyed with it, hence the guarded pointer
  // tested further down.
  QPointer<QDialog> attente = new presencesTravailleurScreen::Attente(this);
  attente->open();
  QString texte;
  bool ok = true;
  try {
    if (mode == QLatin1String("import")) {
      const registrePresence::CompteImport n = co_await registrePresence::importer(_ctx, _debut, _fin);
      // Three new rows and two changed ones read "Import : 3 ajout(s), 2 mise(s) à jour".
      texte = QStringLiteral("Import : %1 ajout(s), %2 mise(s) à jour").arg(n.ajouts).arg(n.majs);
    } else {
      const int total = co_await registrePresence::exporter(_ctx, _debut, _fin);
      texte = QStringLiteral("Export terminé : %1 enregistrement(s)").arg(total);
    }
  } catch (const std::exception& e) {
    // The error is kept as text instead of being shown here, so the waiting dialog is closed first
    // in both outcomes.
    ok = false;
    texte = QStringLiteral("Erreur sync : ") + texteErreur(e);
  }
  // Must run on success and on failure alike: the user has no means of closing this dialog, and
  // the modal wait would block the screen.
  if (attente) {
    attente->accept();
    attente->deleteLater();
  }
  if (!self) co_return;
  if (ok)
    Avis::succes(texte, Avis::kDureeCourteMs, window());
  else
    Avis::erreur(texte, Avis::kDureeCourteMs, window());
  // An import changes the local rows on display, so they are read again; an export sends them out
  // and leaves the list as it is.
  if (ok && mode == QLatin1String("import")) co_await _loadPresences();
}
