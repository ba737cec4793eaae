/*
 * Shows the rooms and the beds as two searchable lists of cards built on one shared widget,
 * `ListeCartesHopital`. Each screen loads its rows through `chambresLits`, turns them into
 * ready-made card texts and hands both to the model, from which the delegate paints. A tap, a
 * horizontal drag, the Enter key or the context menu leads to a screen-specific action on the row.
 * Dialogs start coroutines that check, write, then call `apresChangement`, which reloads the list
 * and starts the sending. Since a dialog or a screen can disappear while a coroutine waits, both
 * are held through `QPointer` and tested again afterwards.
 */
#include "secteurs/hopital/chambres_lits_screen.h"

#include <QAbstractListModel>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/hopital/champ_choix_hopital.h"
#include "secteurs/hopital/dialogue_hopital.h"
#include "secteurs/hopital/envoi_hopital.h"
#include "secteurs/hopital/tables_hopital.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/cadre_registre.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/liste_vide.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace chambresLitsScreen {
namespace {
constexpr int kDuree = 4000;
constexpr int kSeuil = 80;    // pixels of drag that trigger the edit or the deletion
// The delegate takes 8 pixels off the top and the bottom, which leaves 80 for the card.
constexpr int kHauteur = 96;  // a card and its margins
const QColor kBleu(0x00, 0x20, 0x60);

// Handed to the deletion helper as the text for a role that may not delete. The static is built
// once, at the first call.
const QString& refus() {
  static const QString t = QStringLiteral(
      "Vous n'êtes pas autorisé à supprimer, seul un utilisateur avec le rôle Admin peut supprimer.");
  return t;
}

// Only the address of `e` is kept by the coroutine, so the object must stay alive while the
// sending uses it.
QCoro::Task<> envoyer(const EnvoiHopital* e, QPointer<QWidget> ecran, std::function<void(bool)> occupe) {
  co_await envoisHopital::envoyer(*e, ecran, std::move(occupe));
}

// The field must exist in the dialog under this object name, as the result of the search is used
// without a test. Spaces count as content.
bool vide(QDialog* d, const char* objet) {
  return d->findChild<QLineEdit*>(QString::fromLatin1(objet))->text().isEmpty();
}
// Same condition as `vide`: the names given to `champ` when the dialog is built are the ones read
// here.
QString lire(QDialog* d, const char* objet) {
  return d->findChild<QLineEdit*>(QString::fromLatin1(objet))->text();
}
}  // namespace
}  // namespace chambresLitsScreen

// What one card shows, made at each load so that painting computes nothing.
struct CarteChambre {
  // Two empty texts change the layout: without `occupation` the card has two lines instead of
  // three, and without `tarif` the text at the right takes the full height. Beds leave both empty.
  QString titre, sousTitre, occupation, droite, tarif;
  bool occupee = false;
};

// Holds the rows and their cards as two parallel lists, the same rank meaning the same record,
// along with the drag in progress. The delegate reads the cards directly through `carte`; the
// roles of `data` serve the view's other users, such as accessibility.
class ModeleCartes : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : int(_lignes.size()); }
  QVariant data(const QModelIndex& i, int role) const override {
    if (!i.isValid() || i.row() >= _lignes.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return _cartes[i.row()].titre;
    if (role == Qt::AccessibleDescriptionRole) return _cartes[i.row()].occupation;
    if (role == Qt::UserRole) return _cartes[i.row()].occupee;  // the occupancy line in green
    return {};
  }
  // Rows and cards are replaced together inside one model reset, so the view never sees lists of
  // different lengths. The drag is forgotten as well, because its rank may now designate another
  // record.
  void remplacer(Rows lignes, QList<CarteChambre> cartes) {
    beginResetModel();
    _lignes = std::move(lignes);
    _cartes = std::move(cartes);
    _glisse = -1;
    _decalage = 0;
    endResetModel();
  }
  const Rows& lignes() const { return _lignes; }
  // A rank outside the list gives an empty row rather than an invalid access, so callers may pass
  // on a rank that a reload has made stale.
  Row ligne(int rang) const { return rang >= 0 && rang < _lignes.size() ? _lignes[rang] : Row(); }
  // Unlike `ligne`, this does not check the rank; it is meant for the valid indexes that painting
  // receives.
  const CarteChambre& carte(int rang) const { return _cartes[rang]; }
  void glisser(int rang, int dx) {
    _glisse = rang;
    _decalage = dx;
    // Makes the view repaint that one row; a negative rank has no row to repaint.
    if (rang >= 0) Q_EMIT dataChanged(index(rang), index(rang));
  }
  int glisse() const { return _glisse; }
  int decalage() const { return _decalage; }
  bool chambres = true;  // the hospital sign, else a bed

 private:
  Rows _lignes;
  QList<CarteChambre> _cartes;
  // -1 is no row's rank, so at rest each card is painted with an offset of 0.
  int _glisse = -1;
  int _decalage = 0;
};

namespace chambresLitsScreen {
namespace {
// A card: green disc with a white sign, code in blue and description in grey, the room's figures at
// the right; a dragged card slides over a blue (edit) or red (delete) band.
class Delegate : public QStyledItemDelegate {
 public:
  // The model is only borrowed. It belongs to the list widget, while the delegate belongs to the
  // view.
  Delegate(ModeleCartes* m, QObject* parent) : QStyledItemDelegate(parent), _m(m) {}
  // The height is the same for each row, which is what allows `setUniformItemSizes` on the view.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {300, chambresLitsScreen::kHauteur};
  }
  // Positions everything from the rectangle `bandeGlisse` returns, so the sign and the texts move
  // with a dragged card. The painter is shared with the other rows, hence the save and restore
  // around the whole method.
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const auto& c = theme::couleurs();
    const CarteChambre& k = _m->carte(i.row());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const int dx = _m->glisse() == i.row() ? _m->decalage() : 0;
    const QRectF carte = listePeinteHopital::bandeGlisse(p, QRectF(o.rect).adjusted(15, 8, -15, -8), dx,
                                                         QColor(0x15, 0x65, 0xC0), 12, o.font);
    QFont f = o.font;
    // Selection is turned off in the view, so this ring is what shows the keyboard user which card
    // Enter will open.
    p->setPen(o.state & QStyle::State_HasFocus ? QPen(c.anneau, 2) : QPen(c.separateur, 1));
    p->setBrush(c.surface);
    p->drawRoundedRect(carte, 12, 12);
    const QRectF disque(carte.left() + 14, carte.center().y() - 22, 44, 44);
    p->setPen(Qt::NoPen);
    p->setBrush(theme::kVertSucces);
    p->drawEllipse(disque);
    p->setBrush(Qt::white);
    const QPointF m = disque.center();
    if (_m->chambres) {  // the hospital cross
      p->drawRect(QRectF(m.x() - 4, m.y() - 12, 8, 24));
      p->drawRect(QRectF(m.x() - 12, m.y() - 4, 24, 8));
    } else {  // a bed: frame, mattress and pillow
      p->drawRect(QRectF(m.x() - 14, m.y() - 8, 3, 18));
      p->drawRect(QRectF(m.x() - 14, m.y() + 3, 28, 4));
      p->drawRect(QRectF(m.x() + 11, m.y() + 3, 3, 7));
      p->drawRoundedRect(QRectF(m.x() - 10, m.y() - 4, 9, 6), 2, 2);
      p->drawRoundedRect(QRectF(m.x(), m.y() - 3, 14, 5), 2, 2);
    }
    const qreal droite = 130;
    // The texts start 72 pixels from the card's left (14 + 44 + 14) and lose 216 in width. On a
    // card 600 wide they run from 72 to 456, and the right-hand column starts at 458, leaving a
    // gap of 2. Changing `droite` moves both sides together.
    const QRectF textes(disque.right() + 14, carte.top() + 8, carte.width() - 44 - 28 - 14 - droite,
                        carte.height() - 16);
    // The height is shared equally: 64 pixels give two lines of 32, or three of about 21.
    const int lignes = k.occupation.isEmpty() ? 2 : 3;
    const qreal h = textes.height() / lignes;
    f.setPixelSize(17);
    f.setBold(true);
    p->setFont(f);
    // The dark blue would hardly show on a dark background, so the dark theme uses its accent
    // colour.
    p->setPen(theme::estSombre() ? theme::accent() : chambresLitsScreen::kBleu);
    // Measures and draws with the painter's current font and pen, so both must be set before each
    // call. Text too long for its rectangle ends in an ellipsis.
    const auto ecrire = [&](const QRectF& r, const QString& t, int align) {
      p->drawText(r, align | Qt::AlignVCenter,
                  QFontMetrics(p->font()).elidedText(t, Qt::ElideRight, int(r.width())));
    };
    ecrire(QRectF(textes.left(), textes.top(), textes.width(), h), k.titre, Qt::AlignLeft);
    f.setPixelSize(14);
    f.setBold(false);
    p->setFont(f);
    p->setPen(c.discret);
    ecrire(QRectF(textes.left(), textes.top() + h, textes.width(), h), k.sousTitre, Qt::AlignLeft);
    if (!k.occupation.isEmpty()) {
      p->setPen(k.occupee ? theme::kVertSucces : c.discret);
      ecrire(QRectF(textes.left(), textes.top() + 2 * h, textes.width(), h), k.occupation, Qt::AlignLeft);
    }
    const QRectF cote(carte.right() - droite - 12, carte.top() + 8, droite, carte.height() - 16);
    f.setBold(true);
    f.setPixelSize(15);
    p->setFont(f);
    p->setPen(c.texte);
    // With a rate, this text keeps the upper half and the rate takes the lower one; without, it is
    // centred over the full height.
    ecrire(k.tarif.isEmpty() ? cote : cote.adjusted(0, 0, 0, -cote.height() / 2), k.droite, Qt::AlignRight);
    if (!k.tarif.isEmpty()) {
      p->setPen(theme::kVertSucces);
      ecrire(cote.adjusted(0, cote.height() / 2, 0, 0), k.tarif, Qt::AlignRight);
    }
    p->restore();
  }

 private:
  ModeleCartes* _m;
};
}  // namespace
}  // namespace chambresLitsScreen

// ---- the shared list ----

ListeCartesHopital::ListeCartesHopital(const QString& nom, const QString& indication, const QString& pluriel,
                                       const QString& ajout, const QString& vide, const EnvoiHopital& envoi,
                                       QWidget* parent)
    : QWidget(parent), _table(QString::fromLatin1(envoi.table)), _envoi(envoi) {
  // Builds the parts common to both screens but loads nothing. `refreshClasses` is supplied by the
  // derived class, which a base constructor cannot reach yet, so each derived constructor makes
  // the first load itself.
  setObjectName(nom);
  auto* racine = disposition::colonne(this, {}, 0);
  QMenu* menu = nullptr;
  // `barre` hands back the search field and the menu through the two pointers, which is why the
  // actions and the connection come after it.
  racine->addWidget(cadreRegistre::barre(this, indication, &_champRecherche, &menu));
  menu->addAction(QStringLiteral("Importer les ") + pluriel, this, [this] {
    Navigateur::de(this)->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 1}});
  });
  menu->addAction(QStringLiteral("Exporter les ") + pluriel, this, [this] {
    Navigateur::de(this)->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 0}});
  });
  connect(_champRecherche, &QLineEdit::textChanged, this, [this](const QString& t) {
    // The text is kept so that later reloads, after a change or a reception, apply the same
    // search. Each keystroke runs the query again.
    _recherche = t;
    refreshClasses();
  });
  _modele = new ModeleCartes(this);
  _vue = new QListView(this);
  _vue->setObjectName(QStringLiteral("liste") + pluriel);
  _vue->setModel(_modele);
  _vue->setItemDelegate(new chambresLitsScreen::Delegate(_modele, _vue));
  _vue->setFrameShape(QFrame::NoFrame);
  _vue->setUniformItemSizes(true);
  _vue->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _vue->setSelectionMode(QAbstractItemView::NoSelection);
  _vue->setContextMenuPolicy(Qt::CustomContextMenu);
  // Mouse events of a scroll area arrive at its viewport and key events at the view itself, so the
  // filter is installed on both.
  _vue->viewport()->installEventFilter(this);
  connect(_vue, &QListView::customContextMenuRequested, this, [this](const QPoint& pos) {
    const QModelIndex i = _vue->indexAt(pos);
    if (!i.isValid()) return;
    // The row is copied into the actions: the list may reload while the menu is open, and the rank
    // under the pointer could then be another record.
    const Row l = _modele->ligne(i.row());
    auto* m = new QMenu(this);
    // `popup` returns at once, so the menu has to delete itself when it closes.
    m->setAttribute(Qt::WA_DeleteOnClose);
    m->addAction(QStringLiteral("Modifier"), this, [this, l] { showEditDialog(l); });
    m->addAction(QStringLiteral("Supprimer"), this, [this, l] {
      lancerTache(showDeleteDialog(l.value(QStringLiteral("id")).toLongLong()),
                  QStringLiteral("Suppression"));
    });
    m->popup(_vue->viewport()->mapToGlobal(pos));
  });
  _vue->installEventFilter(this);
  racine->addWidget(listeVide::envelopper(_vue, vide, QStringLiteral("aucun") + pluriel, this), 1);

  // Outside the layout, like the add button: `resizeEvent` places both over the list.
  _anneau = new Anneau(36, this);
  _anneau->setObjectName(QStringLiteral("envoiEnCours"));
  _anneau->hide();
  _ajouter = creerBoutonAjouter(this, ajout);
  connect(_ajouter, &QPushButton::clicked, this, [this] { showAddDialog(); });
}

// Returned by value, so a coroutine can keep the rows across a suspension whatever a reload does
// to the model.
Rows ListeCartesHopital::lignes() const { return _modele->lignes(); }

void ListeCartesHopital::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  cadreRegistre::placerAjouter(_ajouter, this);
  const QSize t = _anneau->sizeHint();
  // Centred by hand: a ring 36 wide in a widget of 800 starts at x = 382.
  _anneau->setGeometry((width() - t.width()) / 2, (height() - t.height()) / 2, t.width(), t.height());
}

// Handles the keyboard on the view and the drag on its viewport. The mouse events are passed on
// after being followed, so the view still does its own work with them.
bool ListeCartesHopital::eventFilter(QObject* o, QEvent* e) {
  if (o == _vue && e->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    if ((k == Qt::Key_Return || k == Qt::Key_Enter) && _vue->currentIndex().isValid()) {
      toucher(_modele->ligne(_vue->currentIndex().row()));
      // Stops the key here, so that the view does not handle Enter a second time.
      return true;
    }
  }
  if (o != _vue->viewport()) return QWidget::eventFilter(o, e);
  // The callback moves the card during the drag; a result comes back only when the gesture has
  // ended, with its rank and its distance.
  const auto fin = _glisse.suivre(_vue, e, [this](int rang, int dx) { _modele->glisser(rang, dx); });
  if (fin) {
    const Row ligne = _modele->ligne(fin->rang);
    // A gesture of 80 to the right edits and one of 80 to the left asks for deletion; an end at 79
    // either way is treated as a tap.
    if (fin->dx >= chambresLitsScreen::kSeuil)
      showEditDialog(ligne);
    else if (fin->dx <= -chambresLitsScreen::kSeuil)
      lancerTache(showDeleteDialog(ligne.value(QStringLiteral("id")).toLongLong()),
                  QStringLiteral("Suppression"));
    else
      toucher(ligne);
  }
  return QWidget::eventFilter(o, e);
}

void ListeCartesHopital::setEnvoiEnCours(bool oui) {
  _envoiEnCours = oui;
  _anneau->setVisible(oui);
  // The ring shares its parent with the list and the button, so it must be brought to the front to
  // be seen.
  if (oui) _anneau->raise();
}

// To be called after a successful write. The list is reloaded first, so the change shows without
// waiting for the sending.
void ListeCartesHopital::apresChangement() {
  refreshClasses();
  lancerTache(chambresLitsScreen::envoyer(&_envoi, this, [this](bool oui) { setEnvoiEnCours(oui); }),
              QStringLiteral("Envoi"));
}

// Makes the frame the forms share: title, stretch, then the row of buttons. `champ` relies on the
// last two being exactly these. Only the cancel button is connected; the caller connects "valider"
// and its coroutine decides when the dialog closes, so a refused entry can stay on screen.
QDialog* ListeCartesHopital::dialogue(const QString& nom, const QString& titre, const QString& valider) {
  auto* d = new QDialog(window());
  d->setObjectName(nom);
  // The dialog is destroyed when it closes, hence the `QPointer` given to each coroutine.
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setModal(true);
  d->setWindowTitle(titre);
  auto* ld = new QVBoxLayout(d);
  auto* t = new QLabel(titre, d);
  t->setProperty("role", "titre");
  ld->addWidget(t);
  ld->addStretch(1);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  auto* ok = bouton::simple(valider, d, "succes", QStringLiteral("valider"));
  boutons->addWidget(annuler);
  boutons->addWidget(ok);
  ld->addLayout(boutons);
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  d->resize(420, 300);
  return d;
}

// Adds a label and its field under those already there. The dialog must come from `dialogue`,
// whose layout type is assumed by the cast.
QLineEdit* ListeCartesHopital::champ(QDialog* d, const QString& libelle, const QString& objet,
                                     const QString& valeur) {
  auto* ld = static_cast<QVBoxLayout*>(d->layout());
  // A new dialog has 3 items, so the first label goes to 1 and its field to 2; with 5 items the
  // next pair goes to 3 and 4.
  const int avant = ld->count() - 2;  // before the stretch and the buttons
  ld->insertWidget(avant, new QLabel(libelle, d));
  auto* e = new QLineEdit(valeur, d);
  e->setObjectName(objet);
  // `lireFiche` takes this name to designate the field when the amount is refused; some labels end
  // with a space, removed here.
  e->setAccessibleName(libelle.trimmed());
  ld->insertWidget(avant + 1, e);
  return e;
}

// ---- rooms ----

ChambreHopitalScreen::ChambreHopitalScreen(QWidget* parent)
    : ListeCartesHopital(QStringLiteral("ChambreHopitalScreen"), QStringLiteral("Rechercher Chambre..."),
                         QStringLiteral("Chambres"), QStringLiteral("Ajouter une Chambre"),
                         QStringLiteral("Aucune chambre trouvée"), envoisHopital::kChambres, parent) {
  // Set before the first load so that the cards are painted with the right sign from the start.
  _modele->chambres = true;
  refreshClasses();
  // The patients are followed too, because the occupancy line is counted from their table.
  suiviReception::suivre(
      this,
      {QStringLiteral("chambresHopital"), QStringLiteral("patients"), QStringLiteral("admissionHopital")},
      [this] { return refreshClasses(); });
}

// The model is touched only once both queries have succeeded; on an error the cards already shown
// stay, and the message goes to the log.
void ChambreHopitalScreen::refreshClasses() {
  Rows r;
  try {
    r = chambresLits::chargerChambres(_recherche);
    _occupation = chambresLits::fetchCountsForClasses(r);
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur chargement chambres : ") + texteErreur(e);
    return;
  }
  QList<CarteChambre> cartes;
  for (int i = 0; i < r.size(); ++i) {
    const Row& l = r[i];
    // Paired by position, as `fetchCountsForClasses` keeps the order of the rooms.
    const int n = i < _occupation.size() ? _occupation[i].count : 0;
    // The values follow the order of the fields in `CarteChambre`. Two patients in a room with a
    // limit of 4 give "2 Patient(s) / 4 lit(s)" in green; with no patient the line is grey.
    cartes.append(
        {enTexte::champ(l, "code"), enTexte::champ(l, "description"),
         QString::number(n) + QStringLiteral(" Patient(s) / ") +
             QString::number(l.value(QStringLiteral("nombre_max")).toLongLong()) + QStringLiteral(" lit(s)"),
         enTexte::champ(l, "type"),
         montants::formatSimple(l.value(QStringLiteral("tarif")).toDouble()) + QStringLiteral(" / jour"),
         n > 0});
  }
  _modele->remplacer(std::move(r), std::move(cartes));
}

// The code is passed on rather than the row's id, since beds refer to their room by code.
void ChambreHopitalScreen::toucher(const Row& l) {
  Navigateur::de(this)->push(
      QStringLiteral("DetailLit"),
      {{QStringLiteral("descriptionChambre"), enTexte::champ(l, "description")},
       {QStringLiteral("tarifJournalier"), l.value(QStringLiteral("tarif")).toDouble()},
       {QStringLiteral("codeChambre"), enTexte::champ(l, "code")}});
}

void ChambreHopitalScreen::choisirCategorie(QLineEdit* champ) {
  // Each choice gives its text, its sign and the object name of its entry.
  dialogueHopital::feuilleChoix(this, QStringLiteral("feuilleCategorie"),
                                QStringLiteral("Choisissez une catégorie"), champ,
                                {{"Individuelle", "👤", "categorieIndividuelle"},
                                 {"Multiple", "👥", "categorieMultiple"},
                                 {"VIP", "★", "categorieVIP"}});
}

// The object names given to the fields are those `addClass` and `lireFiche` search for; renaming
// one here means renaming it there.
void ChambreHopitalScreen::showAddDialog() {
  QDialog* d = dialogue(QStringLiteral("dialogueAjout"), QStringLiteral("Ajouter une Chambre"),
                        QStringLiteral("Enregistrer"));
  champ(d, QStringLiteral("Description "), QStringLiteral("description"));
  champ(d, QStringLiteral("Code"), QStringLiteral("code"));
  champ(d, QStringLiteral("Nombre maximum de Patients"), QStringLiteral("nombre_max"))
      ->setInputMethodHints(Qt::ImhDigitsOnly);
  champ(d, QStringLiteral("Tarif journalier"), QStringLiteral("tarif"))
      ->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  QLineEdit* cat = champ(d, QStringLiteral("Catégorie"), QStringLiteral("type"));
  // Read-only, so that the category comes from the choice sheet and not from typing.
  cat->setReadOnly(true);
  new ChampChoixHopital(cat, [this, cat] { choisirCategorie(cat); });
  QPointer<QDialog> pd(d);
  connect(d->findChild<QPushButton*>(QStringLiteral("valider")), &QPushButton::clicked, this,
          [this, pd] { lancerTache(addClass(pd), QStringLiteral("Ajout de chambre")); });
  d->resize(420, 460);
  // `open` returns immediately; what follows happens in the button's coroutine.
  d->open();
}

// There is no field for the code, which `modifierChambre` does not write; `lireFiche` allows for
// its absence.
void ChambreHopitalScreen::showEditDialog(const Row& l) {
  QDialog* d =
      dialogue(QStringLiteral("dialogueModif"), QStringLiteral("Modifier"), QStringLiteral("Modifier"));
  champ(d, QStringLiteral("Description"), QStringLiteral("description"), enTexte::champ(l, "description"));
  champ(d, QStringLiteral("Nombre maximum de Patients"), QStringLiteral("nombre_max"),
        QString::number(l.value(QStringLiteral("nombre_max")).toLongLong()));
  QLineEdit* cat = champ(d, QStringLiteral("Catégorie"), QStringLiteral("type"), enTexte::champ(l, "type"));
  cat->setReadOnly(true);
  new ChampChoixHopital(cat, [this, cat] { choisirCategorie(cat); });
  // This formatted text is read back by `lireMontant` when saving, so the two must go on
  // understanding the same notation.
  champ(d, QStringLiteral("Tarif (en chiffres)"), QStringLiteral("tarif"),
        montants::formatSimple(l.value(QStringLiteral("tarif")).toDouble()));
  QPointer<QDialog> pd(d);
  // The id is copied because `l` is a reference that need not outlive this call, while the button
  // is pressed later.
  const qint64 id = l.value(QStringLiteral("id")).toLongLong();
  connect(d->findChild<QPushButton*>(QStringLiteral("valider")), &QPushButton::clicked, this,
          [this, pd, id] { lancerTache(updateClass(pd, id), QStringLiteral("Modification de chambre")); });
  d->resize(420, 400);
  d->open();
}

// The typed room; none, with a message, when the rate is refused or the limit is no number (an empty
// rate is 0).
std::optional<FicheChambre> ChambreHopitalScreen::lireFiche(QDialog* d) {
  FicheChambre f{
      chambresLitsScreen::lire(d, "description"),
      d->findChild<QLineEdit*>(QStringLiteral("code")) ? chambresLitsScreen::lire(d, "code") : QString(),
      chambresLitsScreen::lire(d, "type")};
  auto* champTarif = d->findChild<QLineEdit*>(QStringLiteral("tarif"));
  const QString max = chambresLitsScreen::lire(d, "nombre_max").trimmed();
  QString refus;
  const std::optional<double> t = erreurChamp::lireMontant(champTarif, champTarif->accessibleName(), &refus);
  // An empty limit becomes 0. This can only come from the edit dialog, because `addClass` turns an
  // empty one away first.
  const std::optional<qint64> n = max.isEmpty() ? std::optional<qint64>(0) : lecteurNombre::lireEntier(max);
  if (!t || !n) {
    // One message at a time: if both are wrong, the rate's refusal is shown, and the limit's once
    // the rate is right.
    Avis::attention(t ? lecteurNombre::messageInvalide() : refus, chambresLitsScreen::kDuree, window());
    return std::nullopt;
  }
  f.tarif = *t;
  f.nombreMax = *n;
  return f;
}

// Checks, writes, closes the dialog, then reloads. The first refusals leave the dialog open for
// correction.
QCoro::Task<> ChambreHopitalScreen::addClass(QPointer<QDialog> d) {
  if (!d) co_return;
  // The rate is not among the required fields: left empty, it is saved as 0.
  if (chambresLitsScreen::vide(d, "code") || chambresLitsScreen::vide(d, "description") ||
      chambresLitsScreen::vide(d, "type") || chambresLitsScreen::vide(d, "nombre_max")) {
    Avis::attention(QStringLiteral("Tous les champs sont requis!"), chambresLitsScreen::kDuree, window());
    co_return;
  }
  const std::optional<FicheChambre> f = lireFiche(d);
  if (!f) co_return;
  if (chambresLits::codeAffiche(lignes(), f->code)) {
    Avis::attention(QStringLiteral("Le code saisi est déjà utilisé!"), chambresLitsScreen::kDuree, window());
    // Unlike the refusals above, a code already in the list closes the dialog.
    d->accept();
    co_return;
  }
  // Taken before the wait: afterwards `this` may be gone, and only this pointer can tell.
  QPointer<ChambreHopitalScreen> self(this);
  try {
    co_await chambresLits::ajouterChambre(*f);
  } catch (const std::exception& e) {
    // The dialog stays open with what was typed; the error is only logged.
    qInfo().noquote() << QStringLiteral("Erreur : ") + texteErreur(e);
    co_return;
  }
  // The user may have closed the dialog during the write, and the screen may have been left, so
  // each is tested on its own.
  if (d) d->accept();
  if (self) apresChangement();
}

QCoro::Task<> ChambreHopitalScreen::updateClass(QPointer<QDialog> d, qint64 id) {
  if (!d) co_return;
  const std::optional<FicheChambre> f = lireFiche(d);
  if (!f) co_return;
  QPointer<ChambreHopitalScreen> self(this);
  const bool ecrit =
      co_await dialogueHopital::ecrireEnAttente(d, this, chambresLits::modifierChambre(id, *f), QString());
  if (ecrit && self) apresChangement();
}

// Not a coroutine itself: it returns the helper's task. `supprimerChambre` gives false for a role
// that is not "Admin", which is the case the refusal text is for.
QCoro::Task<> ChambreHopitalScreen::showDeleteDialog(qint64 id) {
  return dialogueHopital::supprimerApresAccord(
      this, QStringLiteral("Êtes-vous sûr de vouloir supprimer cette chambre ?"),
      [id] { return chambresLits::supprimerChambre(id); }, chambresLitsScreen::refus(),
      [this] { apresChangement(); });
}

// ---- beds ----

LitScreen::LitScreen(QWidget* parent)
    : ListeCartesHopital(QStringLiteral("LitScreen"), QStringLiteral("Rechercher Lit..."),
                         QStringLiteral("Lits"), QStringLiteral("Ajouter un lit"),
                         QStringLiteral("Aucun lit trouvé"), envoisHopital::kAdmissions, parent) {
  _modele->chambres = false;
  suiviReception::suivre(
      this,
      {QStringLiteral("admissionHopital"), QStringLiteral("chambresHopital"), QStringLiteral("patients")},
      [this] { return refreshClasses(); });
  refreshClasses();
}

// As for the rooms, a failed query leaves the present cards in place.
void LitScreen::refreshClasses() {
  Rows r;
  try {
    r = chambresLits::chargerLits(_recherche);
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur chargement lits : ") + texteErreur(e);
    return;
  }
  QList<CarteChambre> cartes;
  for (const Row& l : r)
    cartes.append({enTexte::champ(l, "code"),
                   enTexte::champ(l, "description"),
                   {},
                   enTexte::champ(l, "codechambre"),
                   {}});
  _modele->remplacer(std::move(r), std::move(cartes));
}

// Offers the live rooms in a small dialog and writes the code of the one clicked into `champ`.
// Without rooms, a notice replaces the dialog.
void LitScreen::choisirChambre(QLineEdit* champ) {
  const Rows chambres = chambresLits::chambresLibres();
  if (chambres.isEmpty()) {
    Avis::attention(QStringLiteral("Aucune chambre disponible."), chambresLitsScreen::kDuree, window());
    return;
  }
  auto* f = new QDialog(window());
  f->setObjectName(QStringLiteral("choixChambre"));
  f->setAttribute(Qt::WA_DeleteOnClose);
  f->setProperty("role", "feuille");
  auto* lf = new QVBoxLayout(f);
  auto* t = libelle::simple(QStringLiteral("Choisissez une chambre"), f, "titre");
  lf->addWidget(t);
  auto* liste = new QListWidget(f);
  liste->setObjectName(QStringLiteral("chambres"));
  for (const Row& c : chambres) {
    auto* it = new QListWidgetItem(
        enTexte::champ(c, "code") + QStringLiteral(" - ") + enTexte::champ(c, "description"), liste);
    // The visible text joins code and description; the code alone is kept here, since that is what
    // the bed's `codechambre` holds.
    it->setData(Qt::UserRole, enTexte::champ(c, "code"));
  }
  lf->addWidget(liste, 1);
  // The bed's dialog, and the field with it, may be destroyed while this one is open.
  QPointer<QLineEdit> cible(champ);
  connect(liste, &QListWidget::itemClicked, f, [f, cible](QListWidgetItem* it) {
    if (cible) cible->setText(it->data(Qt::UserRole).toString());
    f->accept();
  });
  // Grows by 30 per room up to 400: 3 rooms give 180, 10 give 390, and from 11 the list scrolls.
  f->resize(360, qMin(400, 90 + 30 * int(chambres.size())));
  f->open();
}

void LitScreen::showAddDialog() {
  QDialog* d = dialogue(QStringLiteral("dialogueAjout"), QStringLiteral("Ajouter un lit"),
                        QStringLiteral("Enregistrer"));
  champ(d, QStringLiteral("Description "), QStringLiteral("description"));
  champ(d, QStringLiteral("Code"), QStringLiteral("code"));
  // This field holds the room's code, the value `ajouterLit` looks the room up with.
  QLineEdit* ch = champ(d, QStringLiteral("Chambre"), QStringLiteral("codechambre"));
  ch->setReadOnly(true);
  new ChampChoixHopital(ch, [this, ch] { choisirChambre(ch); });
  QPointer<QDialog> pd(d);
  connect(d->findChild<QPushButton*>(QStringLiteral("valider")), &QPushButton::clicked, this,
          [this, pd] { lancerTache(addClass(pd), QStringLiteral("Ajout de lit")); });
  d->open();
}

// Offers the description and the room; the code is not shown, as `modifierLit` leaves it alone.
void LitScreen::showEditDialog(const Row& l) {
  QDialog* d =
      dialogue(QStringLiteral("dialogueModif"), QStringLiteral("Modifier"), QStringLiteral("Modifier"));
  champ(d, QStringLiteral("Description"), QStringLiteral("description"), enTexte::champ(l, "description"));
  QLineEdit* ch =
      champ(d, QStringLiteral("Chambre"), QStringLiteral("codechambre"), enTexte::champ(l, "codechambre"));
  ch->setReadOnly(true);
  new ChampChoixHopital(ch, [this, ch] { choisirChambre(ch); });
  QPointer<QDialog> pd(d);
  const qint64 id = l.value(QStringLiteral("id")).toLongLong();
  connect(d->findChild<QPushButton*>(QStringLiteral("valider")), &QPushButton::clicked, this,
          [this, pd, id] { lancerTache(updateClass(pd, id), QStringLiteral("Modification de lit")); });
  d->open();
}

// Only the empty fields are checked here. The code, the room and its limit are checked by
// `ajouterLit`, whose answer is turned into a message.
QCoro::Task<> LitScreen::addClass(QPointer<QDialog> d) {
  if (!d) co_return;
  if (chambresLitsScreen::vide(d, "code") || chambresLitsScreen::vide(d, "description") ||
      chambresLitsScreen::vide(d, "codechambre")) {
    Avis::attention(QStringLiteral("Tous les champs sont requis!"), chambresLitsScreen::kDuree, window());
    co_return;
  }
  QPointer<LitScreen> self(this);
  AjoutLit r = AjoutLit::Ajoute;
  try {
    // The fields are read before the coroutine suspends, so closing the dialog meanwhile does not
    // matter.
    r = co_await chambresLits::ajouterLit(lignes(), chambresLitsScreen::lire(d, "description"),
                                          chambresLitsScreen::lire(d, "code"),
                                          chambresLitsScreen::lire(d, "codechambre"));
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur : ") + texteErreur(e);
    co_return;
  }
  // The dialog closes whatever the answer, refusals included; only an exception leaves it open.
  if (d) d->accept();
  if (!self) co_return;
  // Only a bed really added reloads the list and starts a sending; the other answers wrote
  // nothing.
  switch (r) {
    case AjoutLit::Ajoute:
      apresChangement();
      break;
    case AjoutLit::CodeUtilise:
      Avis::attention(QStringLiteral("Le code saisi est déjà utilisé!"), chambresLitsScreen::kDuree,
                      window());
      break;
    case AjoutLit::ChambreInexistante:
      Avis::attention(QStringLiteral("Chambre inexistant!"), chambresLitsScreen::kDuree, window());
      break;
    case AjoutLit::Complet:
      Avis::attention(QStringLiteral("Nombre de lits déjà atteint pour cette chambre!"),
                      chambresLitsScreen::kDuree, window());
      break;
  }
}

QCoro::Task<> LitScreen::updateClass(QPointer<QDialog> d, qint64 id) {
  if (!d) co_return;
  QPointer<LitScreen> self(this);
  // Both texts are read before the wait, while the dialog certainly exists.
  const bool ecrit = co_await dialogueHopital::ecrireEnAttente(
      d, this,
      chambresLits::modifierLit(id, chambresLitsScreen::lire(d, "description"),
                                chambresLitsScreen::lire(d, "codechambre")),
      QString());
  if (ecrit && self) apresChangement();
}

// Same course as for a room, with `supprimerLit` checking the role.
QCoro::Task<> LitScreen::showDeleteDialog(qint64 id) {
  return dialogueHopital::supprimerApresAccord(
      this, QStringLiteral("Êtes-vous sûr de vouloir supprimer ce lit ?"),
      [id] { return chambresLits::supprimerLit(id); }, chambresLitsScreen::refus(),
      [this] { apresChangement(); });
}
