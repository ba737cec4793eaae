/*
 * Shows withdrawals as a searchable list of cards and runs what can be done with them: adding,
 * deleting, printing, sending and reporting. The model keeps the raw rows, the column positions
 * found at loading and the list of rows that pass the search; the delegate paints the cards and
 * turns clicks on its painted buttons into signals. The screen ties both to the service: after a
 * change the list is read again, then the sending starts behind a veil. Waiting work runs in
 * coroutines, and those that touch the screen after a suspension hold it through a QPointer, since
 * it may have been destroyed meanwhile.
 */
#include "depenses/retrait_screen.h"

#include <qcoro/qcorofuture.h>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "core/autorisations.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "depenses/depense_ligne.h"
#include "depenses/ecran_depenses_commun.h"
#include "depenses/elements_depenses.h"
#include "depenses/rapport_depenses_dialogue.h"
#include "depenses/retrait_icones.h"
#include "depenses/retrait_service.h"
#include "depenses/retrait_sheet.h"
#include "impression/polices_pdf.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace ed = elementsDepenses;
namespace edc = ecranDepenses;
namespace rs = retraitService;

// What the report's worker hands back.
struct ResultatPdfRetraits {
  QByteArray octets;
  // Empty on success; `_openSalesReport` tests it before it writes `octets` to disk.
  QString erreur;
};

namespace retraitScreen {
namespace {
// The card alone, without the gap under it. sizeHint adds kEcart, giving 122 for a one-line
// beneficiary, and both paint and boutons take it off again; the three must agree.
constexpr int kHauteurCarte = 116;
constexpr int kEcart = 6;

struct EntreeMenu {
  const char* texte;
  const char* valeur;
};
// `valeur` is the action's object name and also the key the constructor's handler compares. A
// value that handler does not recognise opens the report, so a new entry needs its own branch
// there.
constexpr EntreeMenu kMenu[] = {{"Dépenses", "Depenses"},
                                {"Importer les Sorties", "Importer"},
                                {"Exporter les Sorties", "Envoi"},
                                {"Rapport des Sorties", "Rapport des Dépenses"}};

// The worker keeps its own header and rows and never touches the screen. An exception is turned
// into text here, and `_openSalesReport` throws it again on its side.
QFuture<ResultatPdfRetraits> produire(rs::EnteteRapportRetraits entete, Rows lignes) {
  return QtConcurrent::run([entete = std::move(entete), lignes = std::move(lignes)]() -> ResultatPdfRetraits {
    try {
      return {rs::pdfRapport(entete, lignes), {}};
    } catch (const std::exception& ex) {
      return {{}, texteErreur(ex)};
    }
  });
}

QList<rapportDepenses::ActionFichier> actions() {
  using A = rapportDepenses::ActionFichier;
  return {A::Partager, A::Afficher, A::Sauvegarder};
}
}  // namespace
}  // namespace retraitScreen

// ---- model

RetraitsModele::RetraitsModele(QObject* parent) : QAbstractListModel(parent) {}

// Column positions are looked up once per load instead of once per cell; indexOf gives -1 for a
// missing column, which the readers below treat as an empty value. The filter runs inside the
// reset so that the view never meets the new rows with the old `_visibles`, whose numbers could
// lie past the end.
void RetraitsModele::setLignes(LignesBrutes lignes) {
  beginResetModel();
  _lignes = std::move(lignes);
  const auto& c = _lignes.colonnes;
  _cId = c.indexOf(QStringLiteral("id"));
  _cMotif = c.indexOf(QStringLiteral("motif"));
  _cReseau = c.indexOf(QStringLiteral("categorie"));
  _cMontant = c.indexOf(QStringLiteral("montant"));
  _cDevise = c.indexOf(QStringLiteral("devise"));
  _cDate = c.indexOf(QStringLiteral("date_operation"));
  _cIu = c.indexOf(QStringLiteral("iu"));
  _cBenef = c.indexOf(QStringLiteral("beneficiaire"));
  filtrer();
  endResetModel();
}

// Expects lower case, which RetraitScreen::setRecherche takes care of. An unchanged text returns
// before the reset, because a reset makes the view lose its current card.
void RetraitsModele::setRecherche(const QString& texteMinuscule) {
  if (texteMinuscule == _recherche) return;
  beginResetModel();
  _recherche = texteMinuscule;
  filtrer();
  endResetModel();
}

// Keeps the numbers of the matching rows, in loaded order: when rows 0 and 2 of three match,
// `_visibles` is {0, 2} and the second card shows row 2. It announces nothing to the view, so
// callers must wrap it in a model reset.
void RetraitsModele::filtrer() {
  _visibles.clear();
  const qsizetype n = _lignes.lignes.size();
  _visibles.reserve(n);
  for (qsizetype i = 0; i < n; ++i)
    if (rs::correspond(texte(i, _cMotif), texte(i, _cReseau), _recherche)) _visibles.append(int(i));
}

// `i` is a row number in `_lignes`, not a rank on screen. A missing column and a null cell both
// read as an empty text.
QString RetraitsModele::texte(qsizetype i, int colonne) const {
  if (colonne < 0) return {};
  const QVariant& v = _lignes.lignes.at(i).at(colonne);
  return v.isNull() ? QString() : v.toString();
}

int RetraitsModele::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is a card, and a card has no children.
  return parent.isValid() ? 0 : int(_visibles.size());
}

QVariant RetraitsModele::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= _visibles.size()) return {};
  // From here on the rank on screen is replaced by the number of the loaded row.
  const qsizetype i = _visibles.at(index.row());
  switch (role) {
    case IdRole:
      return _cId < 0 ? QVariant() : _lignes.lignes.at(i).at(_cId);
    case Qt::DisplayRole:
    case MotifRole:
      return texte(i, _cMotif);
    case ReseauRole:
      return texte(i, _cReseau);
    case MontantRole: {
      // An amount no writer stored as a number shows as it is rather than as 0.
      const QVariant v = _cMontant < 0 ? QVariant() : _lignes.lignes.at(i).at(_cMontant);
      QString m;
      // A stored number is tried first, then a text that reads as one; both are shown with two
      // decimals.
      if (const auto n = lecteurNombre::nombreNatif(v))
        m = montants::formatFr(*n, 2);
      else if (const auto t = lecteurNombre::valeur(v.toString()))
        m = montants::formatFr(*t, 2);
      else
        m = v.isNull() ? QString() : v.toString();
      return m + QLatin1Char(' ') + texte(i, _cDevise);
    }
    case DateIuRole: {
      const QString iu = texte(i, _cIu);
      // The line break is added only when there is a second line to show, and paint reserves room
      // for two.
      return texte(i, _cDate) + (iu.isEmpty() ? QString() : QLatin1Char('\n') + iu);
    }
    case BeneficiaireRole:
      return texte(i, _cBenef);
    case Qt::AccessibleTextRole:
      // The card is painted rather than built from widgets, so this text is what a screen reader
      // has to go by.
      return texte(i, _cMotif) + QStringLiteral(", ") + data(index, MontantRole).toString();
    default:
      return {};
  }
}

// Takes the rank on screen, as index.row() gives it, and maps it to the loaded row. A rank outside
// the list gives an empty Row.
Row RetraitsModele::ligne(int rang) const {
  if (rang < 0 || rang >= _visibles.size()) return {};
  return _lignes.ligne(_visibles.at(rang));
}

// ---- card

QSize RetraitsDelegue::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Counts the line breaks, not the lines, because the fixed height already has room for the first
  // one. With a font 17 pixels high, a beneficiary on two lines gives 116 + 6 + 17 = 139.
  const qsizetype lignes = index.data(RetraitsModele::BeneficiaireRole).toString().count(QLatin1Char('\n'));
  // No width of its own: the view gives each card the viewport's, whatever the window does.
  return {0, retraitScreen::kHauteurCarte + retraitScreen::kEcart +
                 int(lignes) * QFontMetrics(option.font).height()};
}

QListView* RetraitsDelegue::vue(QWidget* parent, const QString& nom, QAbstractItemModel* modele) {
  auto* v = new QListView(parent);
  v->setObjectName(nom);
  v->setProperty("role", "transparent");
  v->setFrameShape(QFrame::NoFrame);
  v->setUniformItemSizes(true);
  v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  v->setSelectionMode(QAbstractItemView::SingleSelection);
  v->setModel(modele);
  // setItemDelegate does not take ownership; the view as parent is what frees the delegate.
  v->setItemDelegate(new RetraitsDelegue(v));
  v->viewport()->setAttribute(Qt::WA_Hover);
  return v;
}

RetraitsDelegue* RetraitsDelegue::de(QListView* vue) {
  // Null when the view has some other delegate. `liste` dereferences the result because its view
  // comes from `vue`, which has just installed one.
  return qobject_cast<RetraitsDelegue*>(vue->itemDelegate());
}

namespace retraitScreen {
namespace {
// The keyboard's stand-in for swiping the chosen card away.
class SuppressionClavier : public QObject {
 public:
  // The view is the QObject parent, so the filter lives exactly as long as the view whose pointer
  // it keeps.
  SuppressionClavier(QListView* vue, std::function<void(qint64, bool)> supprimer)
      : QObject(vue), _vue(vue), _supprimer(std::move(supprimer)) {}
  bool eventFilter(QObject* objet, QEvent* e) override {
    // The order of the tests matters: the cast to QKeyEvent is valid only once the type is known
    // to be KeyPress. Other keys return false and go on to the view.
    if (objet != _vue || e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Delete)
      return false;
    const QModelIndex i = _vue->currentIndex();
    // The `true` tells the callback that the request came from the keyboard. Delete is consumed
    // even when no card is current.
    if (i.isValid()) _supprimer(i.data(RetraitsModele::IdRole).toLongLong(), true);
    return true;
  }

 private:
  QListView* _vue;
  std::function<void(qint64, bool)> _supprimer;
};
}  // namespace
}  // namespace retraitScreen

QListView* RetraitsDelegue::liste(QStackedWidget* pile, const QString& nom, QAbstractItemModel* modele,
                                  std::function<void(qint64, bool)> supprimer,
                                  std::function<void(int)> imprimer) {
  QListView* v = vue(pile, nom, modele);
  // Deletion is passed on by id, since the list may be reloaded while the confirmation is open and
  // a rank would then point at another card. Printing can go by rank: the screen reads the row at
  // once, before anything waits.
  connect(de(v), &RetraitsDelegue::supprimer, v, [supprimer](const QModelIndex& i) {
    supprimer(i.data(RetraitsModele::IdRole).toLongLong(), false);
  });
  connect(de(v), &RetraitsDelegue::imprimer, v, [imprimer](const QModelIndex& i) { imprimer(i.row()); });
  // Moved only here, after the click handler above has taken its own copy.
  v->installEventFilter(new retraitScreen::SuppressionClavier(v, std::move(supprimer)));
  // The list has to be added before the waiting page: `montrer` shows index 0 for the list and 1
  // for the wait.
  pile->addWidget(v);
  edc::ajouterAttente(pile);
  return v;
}

// Used by both paint and editorEvent, so the areas that react are the ones drawn; the pair is
// Supprimer, then Imprimer. For an item at the origin, 400 wide and 122 high, the card's right()
// is 399 and its bottom() 115: Imprimer starts at 399 - 14 - 96 = 289 and at height 115 - 10 - 28
// = 77, and Supprimer at 289 - 8 - 96 = 185.
std::pair<QRect, QRect> RetraitsDelegue::boutons(const QRect& rect) {
  const QRect carte = rect.adjusted(0, 0, 0, -retraitScreen::kEcart);
  constexpr int w = 96, h = 28;
  const QRect imprimer(carte.right() - 14 - w, carte.bottom() - 10 - h, w, h);
  const QRect supprimer(imprimer.left() - 8 - w, imprimer.top(), w, h);
  return {supprimer, imprimer};
}

void RetraitsDelegue::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const theme::Couleurs& c = theme::couleurs();
  // The view passes one painter from item to item, so pens, fonts and hints set here must be
  // undone by restore() at the end.
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  const QRect carte = option.rect.adjusted(0, 0, 0, -retraitScreen::kEcart);
  QPainterPath chemin;
  // Moving in by half a pixel puts the middle of the one-pixel border on pixel centres, which
  // keeps its straight sides sharp.
  chemin.addRoundedRect(QRectF(carte).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  p->fillPath(chemin, c.surface);
  // The border colour marks the card with the keyboard focus, the one the Delete key acts on.
  p->setPen(QPen((option.state & QStyle::State_HasFocus) ? c.anneau : c.separateur, 1));
  p->drawPath(chemin);

  const QRect interieur = carte.adjusted(14, 10, -14, -10);
  QFont base = option.font;
  QFont gras = base;
  gras.setBold(true);
  gras.setPointSizeF(base.pointSizeF() * 1.25);
  QFont petit = base;
  petit.setPointSizeF(base.pointSizeF() * 0.9);

  const QString montant = index.data(RetraitsModele::MontantRole).toString();
  const QFontMetrics fmg(gras), fmp(petit), fmb(base);
  // The right column is as wide as the amount but at least 150, for the date lines below it. On a
  // card 400 wide the inside is 372, which leaves 372 - 150 - 16 = 206 for the motif.
  const int largeurDroite = std::max(fmg.horizontalAdvance(montant), 150);
  const QRect droite(interieur.right() - largeurDroite, interieur.top(), largeurDroite, interieur.height());
  const QRect gauche(interieur.left(), interieur.top(), interieur.width() - largeurDroite - 16,
                     interieur.height());

  // Motif on at most two lines, cut with an ellipsis.
  p->setFont(gras);
  p->setPen(c.texte);
  const QString motif = index.data(RetraitsModele::MotifRole).toString();
  const QStringList mots = motif.split(QLatin1Char(' '));
  QString l1, l2;
  // Words fill the first line until one does not fit; from then on all go to the second, even a
  // short one that would still fit above, so the order is kept. If there is room for "Achat de"
  // only, "Achat de carburant au dépôt" gives "Achat de" and "carburant au dépôt". A first word
  // too wide by itself leaves `l1` empty and starts the second line.
  for (const QString& m : mots) {
    const QString essai = l1.isEmpty() ? m : l1 + QLatin1Char(' ') + m;
    if (l2.isEmpty() && fmg.horizontalAdvance(essai) <= gauche.width())
      l1 = essai;
    else
      l2 += (l2.isEmpty() ? QString() : QStringLiteral(" ")) + m;
  }
  // Moves down only for lines actually drawn, so the text under the motif follows it closely
  // whether it took one line or two.
  int y = gauche.top();
  if (!l1.isEmpty()) {
    p->drawText(QRect(gauche.left(), y, gauche.width(), fmg.height()), Qt::AlignLeft | Qt::AlignVCenter,
                fmg.elidedText(l1, Qt::ElideRight, gauche.width()));
    y += fmg.height();
  }
  if (!l2.isEmpty()) {
    p->drawText(QRect(gauche.left(), y, gauche.width(), fmg.height()), Qt::AlignLeft | Qt::AlignVCenter,
                fmg.elidedText(l2, Qt::ElideRight, gauche.width()));
    y += fmg.height();
  }
  p->setFont(base);
  p->setPen(c.discret);
  p->drawText(
      QRect(gauche.left(), y + 2, gauche.width(), fmb.height()), Qt::AlignLeft | Qt::AlignVCenter,
      fmb.elidedText(index.data(RetraitsModele::ReseauRole).toString(), Qt::ElideRight, gauche.width()));

  p->setFont(gras);
  p->setPen(c.succes);
  p->drawText(QRect(droite.left(), droite.top(), droite.width(), fmg.height()),
              Qt::AlignRight | Qt::AlignVCenter, montant);
  p->setFont(petit);
  p->setPen(c.discret);
  p->drawText(QRect(droite.left(), droite.top() + fmg.height() + 2, droite.width(), fmp.height() * 2),
              Qt::AlignRight | Qt::AlignTop, index.data(RetraitsModele::DateIuRole).toString());

  // Given the item's whole rectangle and not `carte`, since boutons takes the gap off itself.
  const auto [rSuppr, rImpr] = boutons(option.rect);
  p->setFont(base);
  p->setPen(c.discret);
  const int largeurBenef = rSuppr.left() - 12 - interieur.left();
  const QStringList benef = index.data(RetraitsModele::BeneficiaireRole).toString().split(QLatin1Char('\n'));
  const int hauteurLigne = benef.size() > 1 ? fmb.height() : rSuppr.height();
  // The text ends level with the buttons and grows upwards; bottom() is the last row inside the
  // rectangle, hence the + 1. With buttons from 77 to 104 and a font 17 high, two lines start at
  // 105 - 34 = 71. A single line takes the buttons' full height of 28, starts at 77 and is centred
  // on them. split() returns at least one element, so the size is never 0.
  int yBenef = rSuppr.bottom() + 1 - hauteurLigne * int(benef.size());
  for (const QString& l : benef) {
    p->drawText(QRect(interieur.left(), yBenef, largeurBenef, hauteurLigne), Qt::AlignLeft | Qt::AlignVCenter,
                fmb.elidedText(l, Qt::ElideRight, largeurBenef));
    yBenef += hauteurLigne;
  }
  const auto bouton = [&](const QRect& r, const QColor& fond, const QColor& texte, const QString& libelle) {
    QPainterPath b;
    b.addRoundedRect(QRectF(r), 6, 6);
    p->fillPath(b, fond);
    p->setPen(texte);
    p->drawText(r, Qt::AlignCenter, libelle);
  };
  p->setFont(petit);
  bouton(rSuppr, c.fondErreur, Qt::white, QStringLiteral("Supprimer"));
  bouton(rImpr, c.accent, c.surAccent, QStringLiteral("Imprimer"));
  p->restore();
}

// The buttons are not widgets, so a click is recognised by where the left button is released, in
// the same viewport coordinates as option.rect. Returning true marks the event as handled; a
// release anywhere else goes to the base class.
bool RetraitsDelegue::editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
  if (e->type() == QEvent::MouseButtonRelease) {
    const auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() == Qt::LeftButton) {
      const auto [rSuppr, rImpr] = boutons(option.rect);
      if (rSuppr.contains(me->position().toPoint())) {
        Q_EMIT supprimer(index);
        return true;
      }
      if (rImpr.contains(me->position().toPoint())) {
        Q_EMIT imprimer(index);
        return true;
      }
    }
  }
  return QStyledItemDelegate::editorEvent(e, m, option, index);
}

// ---- screen

RetraitScreen::RetraitScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("RetraitScreen"));
  // Fills `_menu`, whose menu is used just below, so the header has to be built first.
  QVBoxLayout* racine =
      edc::entete(this, QStringLiteral("Retraits"), nullptr, &_menu, QStringLiteral("menuRetraits"));
  QMenu* menu = _menu->menu();
  for (const auto& e : retraitScreen::kMenu) {
    QAction* a = menu->addAction(QString::fromUtf8(e.texte));
    const QString valeur = QString::fromUtf8(e.valeur);
    a->setObjectName(valeur);
    connect(a, &QAction::triggered, this, [this, valeur] {
      auto* n = Navigateur::de(this);
      if (valeur == QLatin1String("Depenses")) {
        if (n) n->replace(QStringLiteral("DepensesScreen"));
      } else if (valeur == QLatin1String("Importer") || valeur == QLatin1String("Envoi")) {
        // Both transfer entries open the same screen and differ only by the tab it starts on.
        const int onglet = valeur == QLatin1String("Importer") ? 1 : 0;
        if (n) n->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), onglet}});
      } else {
        lancerTache(rapport(), QStringLiteral("Rapport des Sorties"));
      }
    });
  }

  QVBoxLayout* col = edc::corps(racine, 0);
  QWidget* corps = col->parentWidget();
  _champRecherche = edc::champRecherche(corps);
  _champRecherche->addAction(retraitIcones::loupe(), QLineEdit::LeadingPosition);
  connect(_champRecherche, &QLineEdit::textChanged, this, &RetraitScreen::setRecherche);
  col->addWidget(_champRecherche);

  _pile = new QStackedWidget(corps);
  _modele = new RetraitsModele(this);
  _vue = RetraitsDelegue::liste(
      _pile, QStringLiteral("listeRetraits"), _modele,
      [this](qint64 id, bool parClavier) {
        lancerTache(confirmerSuppression(id, parClavier), QStringLiteral("Suppression"));
      },
      [this](int rang) { lancerTache(imprimer(_modele->ligne(rang)), QStringLiteral("Bon de sortie")); });
  col->addWidget(_pile, 1);

  _voileEnvoi = edc::voileEnvoi(this);

  _ajouter = creerBoutonAjouter(this, QStringLiteral("Nouveau Retrait"));
  connect(_ajouter, &QPushButton::clicked, this, [this] { showAddDepenseBottomSheet(); });

  edc::raccourcis(this, _champRecherche, _ajouter);

  auto& p = PreferencesStore::instance();
  // A snapshot for the life of the screen, used to read the list and handed to the entry sheet.
  // The sending, the deletion and the report read the preferences again when they run.
  _ctx.idsuc = p.texte(QStringLiteral("idsuc"));
  _ctx.idm = p.texte(QStringLiteral("idm"));
  _ctx.nom = p.texte(QStringLiteral("nom"));
  _ctx.caissier = p.texte(QStringLiteral("caissier"));
  lancerTache(demarrer(), QStringLiteral("RetraitScreen"));
  suiviReception::suivre(this, {QStringLiteral("depenses")}, [this] {
    // A reception that comes before the database is ready is ignored; the first load in `demarrer`
    // reads the table anyway.
    if (_demarre) fetchDepenses();
  });
}

RetraitScreen::~RetraitScreen() = default;

RetraitSheet* RetraitScreen::feuille() const { return _feuille; }

void RetraitScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The add button and the veil float over the content outside any layout, so each resize has to
  // place them again.
  edc::placerFlottants(this, _ajouter, _voileEnvoi);
}

QStringList RetraitScreen::entreesMenu() const {
  QStringList l;
  for (const auto& e : retraitScreen::kMenu) l << QString::fromUtf8(e.texte);
  return l;
}

QCoro::Task<> RetraitScreen::demarrer() {
  QPointer<RetraitScreen> self(this);
  // The constructor cannot wait, so the first load happens here, once the database is ready.
  co_await DatabaseService::instance().database();
  if (!self) co_return;
  _demarre = true;
  fetchDepenses();
}

// Reads the whole list again. On an error it returns before anything changes: the rows already
// shown, or the waiting page on a first load, stay in place and listeChargee is not emitted. The
// search survives a reload because the model keeps it and filters the new rows with it.
void RetraitScreen::fetchDepenses() {
  try {
    _modele->setLignes(rs::fetchDepenses(_ctx.idm, _ctx.idsuc));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur lors de la récupération des dépenses: ") + texteErreur(e);
    return;
  }
  _chargement = false;
  montrer();
  Q_EMIT listeChargee();
}

void RetraitScreen::montrer() {
  _pile->setCurrentIndex(_chargement ? 1 : 0);
  // The button overlaps the stack as a sibling and must stay on top of whichever page is shown.
  _ajouter->raise();
}

void RetraitScreen::setRecherche(const QString& texte) { _modele->setRecherche(texte.toLower()); }

QCoro::Task<> RetraitScreen::confirmerSuppression(qint64 id, bool parClavier) {
  QPointer<RetraitScreen> self(this);
  const bool oui = co_await ed::confirmer(
      this, parClavier ? QStringLiteral("Confirmer l'action") : QStringLiteral("Confirmer la suppression"),
      QStringLiteral("Voulez-vous vraiment supprimer cette dépense ?"), QStringLiteral("Confirmer"), true);
  // `self` is tested first: the screen may have been destroyed while the question was open, and
  // the call below would then use a dead object.
  if (!self || !oui) co_return;
  co_await changeDepenseStatus(id);
}

QCoro::Task<> RetraitScreen::changeDepenseStatus(qint64 id) {
  const QString nom = PreferencesStore::instance().texte(QStringLiteral("nom"));
  // When the service reports no change, nothing is read again or sent.
  if (!rs::changeDepenseStatus(id, nom)) co_return;
  fetchDepenses();
  // Comes after the reload, so the list is up to date without waiting for the network. It only
  // starts a task; nothing here waits for its result.
  envoiDepenses();
}

void RetraitScreen::envoiDepenses() { lancerTache(envoyer(), QStringLiteral("envoiDepenses")); }

QCoro::Task<> RetraitScreen::envoyer() {
  QPointer<RetraitScreen> self(this);
  auto& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm")), idSuc = p.texte(QStringLiteral("idsuc"));
  _occupe = true;
  // The veil is given the screen's present rectangle and then raised, so that it covers the add
  // button as well while the sending lasts.
  _voileEnvoi->setGeometry(rect());
  _voileEnvoi->show();
  _voileEnvoi->raise();
  const ResultatEnvoiManuel r = co_await rs::envoiDepenses(idm, idSuc);
  if (!self) co_return;
  _occupe = false;
  _voileEnvoi->hide();
  // Only a successful sending is announced to the user, but envoiTermine is emitted in either
  // case.
  if (r.envoye())
    BarreMessage::montrer(this, QStringLiteral("Dépenses synchronisées en ligne avec succès !"), 4000);
  Q_EMIT envoiTermine();
}

// The row is taken by value: the model may be reloaded during the printing, and the frame needs
// data of its own. Nothing of the screen is used after the wait, so no QPointer is needed.
QCoro::Task<> RetraitScreen::imprimer(Row ligne) {
  try {
    co_await rs::_printBonDeSortie(ligne);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Impression du bon de sortie : ") + texteErreur(e);
  }
}

RetraitSheet* RetraitScreen::showAddDepenseBottomSheet() {
  // One sheet at a time: asking again while it is visible returns the open one and keeps what has
  // been typed.
  if (_feuille && _feuille->isVisible()) return _feuille;
  _feuille = new RetraitSheet(this, _ctx, _reseau);
  connect(_feuille, &RetraitSheet::reseauChoisi, this, &RetraitScreen::setReseau);
  connect(_feuille, &RetraitSheet::enregistre, this, [this] {
    fetchDepenses();
    // Done before the sending starts, so the currencies it fills in are already stored when the
    // rows are sent.
    if (_ctx.caissier != QLatin1String("oui")) rs::updateMissingDeviseInDepenses();
    envoiDepenses();
  });
  _feuille->ouvrir();
  return _feuille;
}

// Asks for both ends of the period with a picker for each. Nothing is returned when the dialog is
// cancelled or destroyed, or when a date is left empty.
QCoro::Task<std::optional<std::pair<QDate, QDate>>> RetraitScreen::choisirPlageDates() {
  QPointer<QDialog> d = new QDialog(window());
  d->setObjectName(QStringLiteral("periodeRetraits"));
  d->setWindowTitle(QStringLiteral("Rapport des dépenses"));
  d->setModal(true);
  d->setMinimumWidth(380);
  auto* l = disposition::colonne(d, {24, 20, 24, 20}, 10);
  auto* t = libelle::simple(QStringLiteral("Rapport des dépenses"), d, "titre");
  l->addWidget(t);
  QList<QLineEdit*> champs;
  for (const auto& [nom, libelle] :
       {std::pair{"dateDebut", "Date de début"}, std::pair{"dateFin", "Date de fin"}}) {
    auto* e = new QLabel(QString::fromUtf8(libelle), d);
    l->addWidget(e);
    auto* c = new QLineEdit(d);
    c->setObjectName(QString::fromLatin1(nom));
    // Typing is blocked, so the text comes from the picker alone and has the format that
    // fromString parses below.
    c->setReadOnly(true);
    c->setPlaceholderText(formatsDate::kJourStocke);
    c->setCursor(Qt::PointingHandCursor);
    c->addAction(retraitIcones::calendrier(), QLineEdit::TrailingPosition);
    e->setBuddy(c);
    const QString titre = QString::fromUtf8(libelle);
    edc::ouvrirAuClic(c, [c, titre] {
      // The field and the title are passed as parameters because the coroutine's frame keeps
      // parameters, whereas captures would vanish with the temporary closure at the first
      // suspension.
      lancerTache(
          [](QPointer<QLineEdit> champ, QString titreDate) -> QCoro::Task<> {
            const auto j = co_await dialogueDate::choisir(champ, titreDate, horloge::maintenant().date(),
                                                          QDate(2020, 1, 1), QDate(3100, 1, 1));
            // The field may have gone with its dialog; a dismissed picker leaves the earlier date
            // in place.
            if (champ && j) champ->setText(j->toString(formatsDate::kJourStocke));
          }(c, titre),
          QStringLiteral("Date"));
    });
    l->addWidget(c);
    champs << c;
  }
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  auto* valider = bouton::simple(QStringLiteral("Valider"), d, "primaire", QStringLiteral("valider"));
  connect(valider, &QPushButton::clicked, d, &QDialog::accept);
  boutons->addWidget(annuler);
  boutons->addWidget(valider);
  l->addLayout(boutons);
  clavier::premierFocus(d, champs.first());
  clavier::actionPrincipale(d, valider);
  clavier::retour(d);
  const int code = co_await dialogueDate::attendre(d);
  // Must come before the fields are read: they are children of the dialog, and the raw pointers in
  // `champs` die with it.
  if (!d) co_return std::nullopt;
  const QDate debut = QDate::fromString(champs.at(0)->text(), formatsDate::kJourStocke);
  const QDate fin = QDate::fromString(champs.at(1)->text(), formatsDate::kJourStocke);
  // Deletion waits for the event loop, and both texts have already been turned into dates.
  d->deleteLater();
  // An empty field parses to an invalid date, so validating with one end missing has the same
  // result as Annuler.
  if (code != QDialog::Accepted || !debut.isValid() || !fin.isValid()) co_return std::nullopt;
  co_return std::make_pair(debut, fin);
}

QCoro::Task<QString> RetraitScreen::_openSalesReport(QDate debut, QDate fin) {
  QPointer<RetraitScreen> self(this);
  QString copie;
  // Declared outside the try block because its `periode` is needed again for the text that goes
  // with a shared file.
  rs::EnteteRapportRetraits entete;
  try {
    entete = enteteRapport::branche(debut, fin);
    auto& p = PreferencesStore::instance();
    Rows lignes =
        rs::lireRapport(debut, fin, p.texte(QStringLiteral("idm")), p.texte(QStringLiteral("idsuc")));
    // The font is registered on the UI thread before the worker lays the pages out.
    polices_pdf::famille();
    // The header is copied since it is read again later; the rows are moved, having no further use
    // here.
    const ResultatPdfRetraits r = co_await retraitScreen::produire(entete, std::move(lignes));
    if (!r.erreur.isEmpty()) throw ErreurMeruva(r.erreur);
    copie = rapportDepenses::ecrireTemporaire(r.octets, QStringLiteral("depenses"));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur rapport des sorties : ") + texteErreur(e);
    co_return QString();
  }
  // The working copy is already written, so its path is returned even without a screen to show the
  // dialog on.
  if (!self) co_return copie;
  using A = rapportDepenses::ActionFichier;
  const A a = co_await rapportDepenses::choisirAction(
      QPointer<QWidget>(this), QStringLiteral("RapportRetraitsGenere"), QStringLiteral("PDF généré"),
      QStringLiteral("Choisissez une action pour ce fichier"), retraitScreen::actions());
  if (!self) co_return copie;
  if (a == A::Partager) {
    partage::partagerOuSignaler(this, copie, QStringLiteral("Rapport des dépenses"),
                                QStringLiteral("Rapport des dépenses ") + entete.periode);
  } else if (a == A::Afficher) {
    if (auto* n = Navigateur::de(this))
      n->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), copie}});
  } else if (a == A::Sauvegarder) {
    const bool accordee = co_await Autorisations::accordee(Permission::Stockage);
    // The permission request is another suspension, so the earlier test of the screen no longer
    // holds.
    if (!self) co_return copie;
    if (!accordee) {
      BarreMessage::montrer(this, QStringLiteral("Permission de stockage refusée"), 4000,
                            theme::kRougeErreur);
      co_return copie;
    }
    const QString sauvee = rapportDepenses::sauvegarderCopie(copie, QStringLiteral("rapport_depenses"));
    if (sauvee.isEmpty()) {
      qInfo().noquote() << QStringLiteral("Rapport des sorties : copie impossible de ") + copie;
    } else if (auto* n = Navigateur::de(this)) {
      // Opens the saved copy rather than the working one, and only when the copy succeeded.
      n->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), sauvee}});
    }
  }
  co_return copie;
}

QCoro::Task<> RetraitScreen::rapport() {
  QPointer<RetraitScreen> self(this);
  const auto periode = co_await choisirPlageDates();
  // The period dialog can outlast the screen, and `_openSalesReport` is a member that needs it
  // alive.
  if (!self || !periode) co_return;
  co_await _openSalesReport(periode->first, periode->second);
}
