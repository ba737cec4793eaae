/*
 * Builds the register of hotel tenants and runs the tasks started from it: open, edit, delete and
 * report. A load goes through `_lire`, which replaces the list, balances, unpaid counts and role
 * together, then `_afficher` empties both views so that the visible one is refilled from the new
 * data. Cards arrive in pages as the list scrolls, and table rows get their buttons when they come
 * into view. The actions are coroutines that can outlive the screen or a sheet, so they keep
 * guarded pointers and test them after a wait. Editing, deleting and returning from a tenant's
 * file end with a new load.
 */
#include "secteurs/hotel/hotel_locataires_screen.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/libelles_codes.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_locataire_detail_screen.h"
#include "secteurs/hotel/hotel_loyers_mois.h"
#include "secteurs/hotel/saisie_locataires.h"
#include "ui/attente_page.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte_touchable.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace hotelLocatairesScreen {
namespace {
const QString kTache = QStringLiteral("Locataires");
// With 45 tenants the list grows to 20, then 40, then 45 cards.
constexpr int kPageCartes = 20;

// The hook lives in a function-local static, built at the first call, so `setRapport` can run at
// any point of startup without depending on the order of static initialisation.
HotelLocatairesScreen::Rapport& rapport() {
  static HotelLocatairesScreen::Rapport r;
  return r;
}

QString devise(const Row& l) { return enTexte::champOu(l, "devise", QStringLiteral("FC")); }
QString bien(const Row& l) { return enTexte::champOu(l, "bien", QStringLiteral("-")); }
// A tenant whose row has no status, or a null one, counts as active; the editor follows the same
// rule when it writes "actif" for a blank status.
bool actif(const Row& l) {
  const QVariant s = l.value(QStringLiteral("statut"));
  return s.isNull() || !s.isValid() || s.toString() == QLatin1String("actif");
}

// Drops the text a task returns so that it can be passed where a plain task is wanted. The task is
// taken by value: this coroutine's frame owns it until it has finished.
QCoro::Task<> sansResultat(QCoro::Task<QString> t) { co_await std::move(t); }

// The rent is required; the deposit already paid may be none.
lecteurNombre::ReglesMontant regles(bool requis) {
  lecteurNombre::ReglesMontant r;
  r.videVautZero = !requis;
  return r;
}

// A typed amount as the editor checked it; 0 for a field it refused.
double lireMontant(const QString& t, bool requis) {
  return lecteurNombre::montant(t, QString(), regles(requis)).valeur.value_or(0);
}

// An amount field the reader refuses: marked, with the field named.
bool montantRefuse(QLineEdit* champ, const QString& nom, bool requis) {
  return champ && !erreurChamp::lireMontant(champ, nom, regles(requis));
}

// Scrolls its content, and asks for the content's whole height so the sheet grows with it.
class Defile : public QScrollArea {
 public:
  // QScrollArea limits its own hint to a few dozen text lines, which would leave a tall sheet
  // scrolling even on a large window. The content's hint plus the frame's top and bottom edges
  // avoids that limit.
  QSize sizeHint() const override {
    return widget() ? widget()->sizeHint() + QSize(0, 2 * frameWidth()) : QScrollArea::sizeHint();
  }
};

// A tap on a field that is chosen, not typed into.
class Clic : public QObject {
 public:
  Clic(QWidget* champ, std::function<void()> action) : QObject(champ), _action(std::move(action)) {
    champ->installEventFilter(this);
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease) _action();
    // The release is passed on after the action has run, so the field still gets its normal mouse
    // handling.
    return QObject::eventFilter(o, e);
  }

 private:
  std::function<void()> _action;
};

// A hint under a field, in the muted role and at nine tenths of the label's size: 10 points become
// 9.
QLabel* aide(const QString& t, const char* nom, QWidget* parent) {
  QLabel* l = elementsHotel::texte(t, nom, parent);
  l->setProperty("role", "discret");
  QFont f = l->font();
  f.setPointSizeF(f.pointSizeF() * 0.9);
  l->setFont(f);
  return l;
}
}  // namespace
}  // namespace hotelLocatairesScreen

// Replaces the function called by the report button of whichever screen is open, since the hook is
// shared by all instances.
void HotelLocatairesScreen::setRapport(Rapport rapport) {
  hotelLocatairesScreen::rapport() = std::move(rapport);
}

HotelLocatairesScreen::HotelLocatairesScreen(QWidget* parent)
    : RegistreHotel({.nom = QStringLiteral("HotelLocatairesScreen"),
                     .titre = QStringLiteral("Locataires"),
                     .nomOutil = QStringLiteral("boutonRapportSituation"),
                     .texteOutil = QStringLiteral("PDF"),
                     .aideOutil = QStringLiteral("Rapport situation"),
                     .texteVide = QStringLiteral("Aucun locataire. Touchez « Ajouter »."),
                     .nomTable = QStringLiteral("tableLocataires"),
                     .entetes = {QStringLiteral("Nom"), QStringLiteral("Bien"), QStringLiteral("Loyer"),
                                 QStringLiteral("Garantie"), QStringLiteral("Mois impayés"),
                                 QStringLiteral("Statut"), QString()},
                     .tache = hotelLocatairesScreen::kTache},
                    parent) {
  // There is nothing to report before the first load; `_afficher` enables the button once the list
  // has tenants.
  _outil->setEnabled(false);
  connect(_outil, &QToolButton::clicked, this, [this] { _rapportSituation(); });
  _table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Must follow the call for all columns, which would otherwise overwrite this one. The name takes
  // the width the other columns leave.
  _table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  connect(_ajouter, &QPushButton::clicked, this,
          [this] { lancerTache(_editer({}), hotelLocatairesScreen::kTache); });
  // A range that grew (cards laid out) or a scroll near the end brings the next cards.
  QScrollBar* barre = _defileCartes->verticalScrollBar();
  // 200 pixels from the end is near enough: with a maximum of 1000 the next page comes from 800
  // on. When the cards do not fill the view the maximum is 0 and the test holds at once, so pages
  // are added until there is something to scroll or no tenant is left.
  const auto suite = [this, barre] {
    if (barre->value() >= barre->maximum() - 200) _cartesSuivantes();
  };
  connect(barre, &QScrollBar::valueChanged, this, suite);
  connect(barre, &QScrollBar::rangeChanged, this, suite);
  // Scrolling the table reveals rows that have no buttons yet.
  connect(_table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _actionsEnVue(); });
  // A taller or newly shown viewport also uncovers rows, without any movement of the scroll bar;
  // `eventFilter` catches those two cases.
  _table->viewport()->installEventFilter(this);
  lancerTache(_load(), hotelLocatairesScreen::kTache);
  suiviReception::suivre(
      this,
      {QStringLiteral("hotel_garanties"), QStringLiteral("hotel_locataires"), QStringLiteral("hotel_loyers")},
      [this] { return _load(); });
}

// Fills in the missing row buttons on a resize or show of the table's viewport, then leaves the
// event to the base class, whose own filtering must keep working.
bool HotelLocatairesScreen::eventFilter(QObject* objet, QEvent* e) {
  if (objet == _table->viewport() && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
    _actionsEnVue();
  return RegistreHotel::eventFilter(objet, e);
}

// The comparison ignores case. Until a first load has read the role it is empty, which does not
// count as admin.
bool HotelLocatairesScreen::_isAdmin() const { return _role.toLower() == QLatin1String("admin"); }

// Reads into local variables and publishes them at the end, so the screen never shows a new list
// with old balances. `demande` is the number of this load: when `_demande` has moved on during a
// wait, a later load has taken over and this one returns false without touching the members.
QCoro::Task<bool> HotelLocatairesScreen::_lire(int demande) {
  QPointer<HotelLocatairesScreen> self(this);
  Rows liste = co_await _service.getLocataires();
  if (!self || demande != _demande) co_return false;
  ComptesLocatairesHotel comptes = co_await _service.comptesLocataires(liste);
  // Tested again because the second wait gives another load, or the closing of the screen, a new
  // chance to happen.
  if (!self || demande != _demande) co_return false;
  QHash<QString, int> impayes;
  for (const Row& l : liste) {
    const QString iu = enTexte::champ(l, "iu");
    // Counts are keyed by "iu". A row without one gets no entry, and the views then read the
    // hash's default of 0 unpaid months.
    if (!iu.isEmpty())
      impayes.insert(iu, int(loyersMois::moisImpayesReels(l, comptes.loyers.value(iu)).size()));
  }
  // The role is read again at each completed load, so a change of user reaches the menu with the
  // next refresh.
  _role = PreferencesStore::instance().texte(QStringLiteral("role"));
  // The list is moved only now, after the loop above has finished reading it.
  _locataires = std::move(liste);
  _soldes = std::move(comptes.soldes);
  _impayes = std::move(impayes);
  co_return true;
}

// Builds one card from the row and from the balance and unpaid count `_lire` stored under its
// "iu". The handlers copy the row, because a reload replaces `_locataires` while a card's task may
// still be running.
QWidget* HotelLocatairesScreen::_carte(const Row& l) {
  const QString iu = enTexte::champ(l, "iu");
  auto* carte =
      new CarteTouchable([this, l] { lancerTache(_ouvrirDetail(l), hotelLocatairesScreen::kTache); });
  carte->setObjectName(QStringLiteral("carteLocataire"));
  auto* h = disposition::ligne(carte, {12, 8, 8, 8});
  const QString nomCarte = enTexte::champ(l, "nom").trimmed();
  // The badge shows the first letter of the trimmed name, in upper case: " marie" gives "M". A
  // blank name gives "?".
  auto* badge = new QLabel(nomCarte.isEmpty() ? QStringLiteral("?") : nomCarte.left(1).toUpper(), carte);
  badge->setObjectName(QStringLiteral("pastilleLocataire"));
  badge->setFixedSize(40, 40);
  badge->setAlignment(Qt::AlignCenter);
  const QColor couleur =
      hotelLocatairesScreen::actif(l) ? QColor(0x2E, 0x7D, 0x32) : QColor(0x75, 0x75, 0x75);
  // The colour is also kept as a property, so that it can be read without parsing the style sheet.
  badge->setProperty("couleurStatut", couleur.name());
  badge->setStyleSheet(
      QStringLiteral("QLabel { background: %1; color: white; border-radius: 20px; font-size: 17px; "
                     "font-weight: 600; }")
          .arg(couleur.name()));
  h->addWidget(badge);
  auto* textes = disposition::colonne(2);
  QLabel* titre = elementsHotel::texte(enTexte::champ(l, "nom"), "titreCarte", carte);
  police::gras(titre);
  const int n = _impayes.value(iu);
  QString sous = hotelLocatairesScreen::bien(l) + QStringLiteral(" · Loyer ") +
                 montants::formatMontant(hotelCalculs::nombre(l.value(QStringLiteral("loyer_mensuel"))),
                                         hotelLocatairesScreen::devise(l)) +
                 QStringLiteral("\nGarantie : ") +
                 montants::formatMontant(_soldes.value(iu), hotelLocatairesScreen::devise(l));
  if (n > 0) sous += QStringLiteral("  ·  ⚠ ") + QString::number(n) + QStringLiteral(" mois impayé(s)");
  QLabel* detail = elementsHotel::texte(sous, "sousTitreCarte", carte);
  detail->setProperty("role", "discret");
  textes->addWidget(titre);
  textes->addWidget(detail);
  h->addLayout(textes, 1);
  auto* actions =
      bouton::outil(QStringLiteral("⋮"), QStringLiteral("Actions"), carte, QStringLiteral("boutonActions"));
  actions->setAccessibleName(actions->toolTip());
  actions->setAutoRaise(true);
  connect(actions, &QToolButton::clicked, this,
          [this, l] { lancerTache(_menuLocataire(l), hotelLocatairesScreen::kTache); });
  h->addWidget(actions);
  return carte;
}

// Drops what both views hold and resets their progress, so that a later `_remplirVue` builds from
// the new list. The resets must come before `_placerVue`, or a view marked as filled could stay
// empty.
void HotelLocatairesScreen::_afficher() {
  _outil->setEnabled(!_locataires.isEmpty());
  // Each view is filled once it shows, the cards a page at a time.
  elementsHotel::vider(_listeCartes);
  // The stretch stays the last item of the layout: it keeps a short list at the top, and
  // `_cartesSuivantes` inserts just before it.
  _listeCartes->addStretch();
  _cartesFaites = 0;
  _table->setRowCount(0);
  _tableFaite = false;
  _placerVue();
}

// Does nothing for a view already filled since the last load, so switching back and forth by width
// costs no rebuild.
void HotelLocatairesScreen::_remplirVue(bool table) {
  if (table && !_tableFaite)
    _remplirTable();
  else if (!table && _cartesFaites == 0)
    _cartesSuivantes();
}

void HotelLocatairesScreen::_cartesSuivantes() {
  // The hidden card list has scroll bar signals too, and its short range would pass the near-end
  // test; without this return, cards would be built behind the table.
  if (_vues->currentWidget() == _table) return;
  const int fin = std::min<int>(int(_locataires.size()), _cartesFaites + hotelLocatairesScreen::kPageCartes);
  // Inserting at count - 1 puts a card above the trailing stretch and keeps the tenants in list
  // order. At the end of the list `fin` equals `_cartesFaites` and nothing is added.
  for (int i = _cartesFaites; i < fin; ++i)
    _listeCartes->insertWidget(_listeCartes->count() - 1, _carte(_locataires.at(i)));
  _cartesFaites = fin;
}

// Row i of the table shows tenant i of `_locataires`. `_actionsEnVue` relies on that match to give
// a row its buttons, so the table must not be sorted by itself.
void HotelLocatairesScreen::_remplirTable() {
  // Set before the last call below, since `_actionsEnVue` returns early while the table is not
  // marked as filled.
  _tableFaite = true;
  _table->setRowCount(int(_locataires.size()));
  for (int i = 0; i < _locataires.size(); ++i) {
    const Row& l = _locataires.at(i);
    const QString iu = enTexte::champ(l, "iu");
    const int n = _impayes.value(iu);
    const QStringList cellules{
        enTexte::champ(l, "nom"),
        hotelLocatairesScreen::bien(l),
        montants::formatMontant(hotelCalculs::nombre(l.value(QStringLiteral("loyer_mensuel"))),
                                hotelLocatairesScreen::devise(l)),
        montants::formatMontant(_soldes.value(iu), hotelLocatairesScreen::devise(l)),
        QString::number(n),
        libellesCodes::libelleCode(enTexte::champ(l, "statut"))};
    // Six texts for seven columns: column 6 has no item and is left to the buttons.
    for (int j = 0; j < cellules.size(); ++j) {
      auto* item = new QTableWidgetItem(cellules.at(j));
      // Column 4 is the number of unpaid months, set in bold red as soon as it is above 0.
      if (j == 4 && n > 0) {
        police::gras(item);
        item->setForeground(QColor(theme::kRougeErreur));
      }
      _table->setItem(i, j, item);
    }
  }
  _actionsEnVue();
}

// Works out the visible rows from the viewport's top and bottom pixels. With rows 30 high in a
// viewport of 400, pixel 399 falls in row 13, so rows 0 to 13 get buttons. It can be called as
// often as needed, since a row that has its widget is skipped.
void HotelLocatairesScreen::_actionsEnVue() {
  if (!_tableFaite || _table->rowCount() == 0) return;
  const int premier = std::max(0, _table->rowAt(0));
  int dernier = _table->rowAt(_table->viewport()->height() - 1);
  // `rowAt` gives -1 when the bottom pixel lies under the last row; the table is then shorter than
  // the view and goes up to its last row.
  if (dernier < 0) dernier = _table->rowCount() - 1;
  for (int i = premier; i <= dernier && i < _locataires.size(); ++i)
    if (!_table->cellWidget(i, 6)) _table->setCellWidget(i, 6, _actions(_locataires.at(i)));
}

// The buttons of one table row, leading to the same tasks as a tap on the card and its menu.
// `setCellWidget` takes ownership of the returned widget, so it is created without a parent.
QWidget* HotelLocatairesScreen::_actions(const Row& l) {
  auto* actions = new QWidget;
  auto* la = disposition::ligne(actions, {4, 0, 4, 0});
  auto* ouvrir =
      bouton::simple(QStringLiteral("Ouvrir"), actions, "secondaire", QStringLiteral("boutonOuvrir"));
  connect(ouvrir, &QPushButton::clicked, this,
          [this, l] { lancerTache(_ouvrirDetail(l), hotelLocatairesScreen::kTache); });
  auto* menu =
      bouton::outil(QStringLiteral("⋮"), QStringLiteral("Actions"), actions, QStringLiteral("boutonActions"));
  menu->setAccessibleName(menu->toolTip());
  menu->setAutoRaise(true);
  connect(menu, &QToolButton::clicked, this,
          [this, l] { lancerTache(_menuLocataire(l), hotelLocatairesScreen::kTache); });
  la->addWidget(ouvrir);
  la->addWidget(menu);
  return actions;
}

// Opens the sheet and returns it without waiting for an answer. The chosen entry is left in
// `choix`, which the button handlers share with the waiting coroutine, so the number outlasts the
// sheet.
QDialog* HotelLocatairesScreen::_feuilleMenu(const Row& l, std::shared_ptr<int> choix) {
  QVBoxLayout* col = nullptr;
  QDialog* d = elementsHotel::feuille(this, QStringLiteral("menuLocataire"), enTexte::champ(l, "nom"), &col);
  const auto entree = [&](const QString& texte, const char* nom, const char* role, int valeur) {
    auto* b = bouton::simple(texte, d, role, QString::fromLatin1(nom));
    b->setMinimumHeight(44);
    col->addWidget(b);
    connect(b, &QPushButton::clicked, d, [d, choix, valeur] {
      *choix = valeur;
      d->accept();
    });
  };
  entree(QStringLiteral("Ouvrir la fiche"), "menuOuvrir", "secondaire", 1);
  entree(QStringLiteral("Modifier"), "menuModifier", "secondaire", 2);
  // The number 3 can be chosen only when this entry is present.
  if (_isAdmin()) entree(QStringLiteral("Supprimer"), "menuSupprimer", "danger", 3);
  elementsHotel::ouvrir(d, this);
  return d;
}

// Waits for the sheet, then runs the task behind the entry: 1 opens, 2 edits, 3 deletes. The row
// is taken by value, as a reference could dangle once the coroutine is suspended.
QCoro::Task<> HotelLocatairesScreen::_menuLocataire(Row l) {
  QPointer<HotelLocatairesScreen> self(this);
  auto choix = std::make_shared<int>(0);
  QPointer<QDialog> d = _feuilleMenu(l, choix);
  const bool accepte = co_await dialogueDate::attendreOuvert(d) == QDialog::Accepted;
  // The sheet may have been destroyed with its parent during the wait, hence the guarded pointer.
  if (d) d->deleteLater();
  if (!accepte || !self) co_return;
  // At most one of the three tests can match, and they read only a local value, so the screen
  // needs no new check between them.
  if (*choix == 1) co_await _ouvrirDetail(l);
  if (*choix == 2) co_await _editer(l);
  if (*choix == 3) co_await _supprimerLocataire(l);
}

// Puts the tenant's file on the navigator and waits for it to be left. The reload that follows
// picks up rents or deposits changed there, and is skipped if this screen has gone meanwhile.
// Without a navigator nothing happens.
QCoro::Task<> HotelLocatairesScreen::_ouvrirDetail(Row l) {
  auto* nav = Navigateur::de(this);
  if (!nav) co_return;
  auto* detail = new HotelLocataireDetailScreen(l);
  nav->push(detail);
  const bool vivant = co_await attentePage::reprendreApres(this, detail);
  if (vivant) co_await _load();
}

// Asks first, then finds the tenant's room so that the service can free it with the same call. A
// row without "iu" cannot be designated to the service and ends the task before the question.
QCoro::Task<> HotelLocatairesScreen::_supprimerLocataire(Row l) {
  QPointer<HotelLocatairesScreen> self(this);
  const QString iu = enTexte::champ(l, "iu");
  if (iu.isEmpty()) co_return;
  const bool oui = co_await elementsHotel::confirmer(
      this, QStringLiteral("dialogueSupprimerLocataire"), QStringLiteral("Supprimer le locataire"),
      QStringLiteral("Supprimer « ") + enTexte::champ(l, "nom") +
          QStringLiteral(
              " » ? Son historique (loyers, garanties) est conservé mais il disparaît de la liste. "
              "(Action réservée à l'Admin.)"),
      QStringLiteral("Annuler"), QStringLiteral("Supprimer"));
  if (!oui || !self) co_return;
  QString iuChambre;
  const qint64 idChambre = l.value(QStringLiteral("id_chambre")).toLongLong();
  // The row holds the room's number "id", while the service is given its "iu", hence the search.
  // An id of 0 is what the editor stores for a tenant without a room, and skips it.
  if (idChambre >= 1) {
    // A room that cannot be found, or read, frees none; the tenant still goes.
    try {
      const Rows chambres = co_await _service.getChambres();
      for (const Row& c : chambres)
        if (c.value(QStringLiteral("id")).toLongLong() == idChambre) {
          iuChambre = enTexte::champ(c, "iu");
          break;
        }
    } catch (const std::exception&) {
      iuChambre.clear();
    }
  }
  if (!self) co_return;
  const bool fait = co_await elementsHotel::ecrire(this, _service.supprimerLocataire(iu, iuChambre));
  if (!self) co_return;
  if (fait) Avis::info(QStringLiteral("Locataire supprimé."), 4000, window());
  // The list is read again even when the write failed, so that it shows what is really stored.
  co_await _load();
}

// Reads rooms and tariffs, opens the sheet, then saves the tenant and finally marks the room. A
// failed read is reported and no sheet opens, since the room list and the proposed rent depend on
// both.
QCoro::Task<> HotelLocatairesScreen::_editer(Row loc) {
  QPointer<HotelLocatairesScreen> self(this);
  Rows chambres;
  Rows tarifs;
  try {
    chambres = co_await _service.getChambres();
    if (!self) co_return;
    tarifs = co_await _service.getTarifs();
  } catch (const std::exception& e) {
    if (self) elementsHotel::echecEnregistrement(this, texteErreur(e));
    co_return;
  }
  if (!self) co_return;
  std::function<Saisie()> lire;
  QPointer<QDialog> d = _feuilleEditeur(loc, chambres, tarifs, &lire);
  if (!co_await elementsHotel::accepte(d, this)) co_return;
  // The reader holds plain pointers to the sheet's fields, so it must be called before the sheet
  // is released. From here on only the copy in `saisie` is used.
  const Saisie saisie = lire();
  d->deleteLater();
  // The tenant goes first: if that write fails, the room keeps its status instead of being
  // occupied by nobody.
  const bool fait = co_await elementsHotel::ecrire(
      this,
      hotelLocatairesScreen::sansResultat(_service.saveLocataire(saisie.valeurs, saisie.garantieInitiale)));
  // The room let becomes occupied; one held before is not freed.
  if (self && fait && !saisie.iuChambre.isEmpty())
    co_await elementsHotel::ecrire(this,
                                   _service.setChambreStatut(saisie.iuChambre, QStringLiteral("occupee")));
  if (self) co_await _load();
}

// Builds the sheet for a new tenant (no "iu" in the row) or an existing one, and opens it. Room,
// tariff and currency live in the shared state, the other values in the fields. `lire` gathers
// both into a `Saisie` once the sheet is accepted.
QDialog* HotelLocatairesScreen::_feuilleEditeur(const Row& loc, const Rows& chambres, const Rows& tarifs,
                                                std::function<Saisie()>* lire) {
  const bool nouveau = enTexte::champ(loc, "iu").isEmpty();
  // The editor's own state, shared with its signal handlers.
  struct Etat {
    QString devise;
    Row chambre;
    double prixTarif = 0;
    QString modeTarif = QStringLiteral("mois");
  };
  // Shared ownership keeps the state valid for the handlers and for `lire` after this method has
  // returned.
  auto etat = std::make_shared<Etat>();
  etat->devise = nouveau ? QStringLiteral("FC") : hotelLocatairesScreen::devise(loc);

  QVBoxLayout* l = nullptr;
  QDialog* d =
      elementsHotel::feuille(this, QStringLiteral("feuilleLocataire"),
                             nouveau ? QStringLiteral("Nouveau locataire") : QStringLiteral("Modifier"), &l);
  // The fields scroll under the title when the window is short; "Enregistrer" stays in view.
  QVBoxLayout* bas = l;
  auto* defile = new hotelLocatairesScreen::Defile;
  defile->setObjectName(QStringLiteral("defileEditeur"));
  defile->setWidgetResizable(true);
  defile->setFrameShape(QFrame::NoFrame);
  defile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* corps = surface::fond(nullptr, "transparent");
  l = disposition::colonne(corps, {0, 0, 6, 0});
  defile->setWidget(corps);
  bas->addWidget(defile, 1);
  auto* nom = new QLineEdit(enTexte::champ(loc, "nom"), d);
  nom->setObjectName(QStringLiteral("champNom"));
  l->addWidget(elementsHotel::avecLibelle(QStringLiteral("Nom *"), nom, d));
  auto* tel = new QLineEdit(enTexte::champ(loc, "tel"), d);
  tel->setObjectName(QStringLiteral("champTel"));
  tel->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  l->addWidget(elementsHotel::avecLibelle(QStringLiteral("Téléphone"), tel, d));

  QComboBox* choixChambre = nullptr;
  QLabel* alerteChambre = nullptr;
  // With no room registered the choice is left out, and both pointers stay null; the handler
  // further down is connected only when the choice exists.
  if (!chambres.isEmpty()) {
    choixChambre = new QComboBox(d);
    choixChambre->setObjectName(QStringLiteral("choixChambre"));
    // The first entry carries an empty "iu" and lets the user go back to no room.
    choixChambre->addItem(QString(), QString());
    for (const Row& c : chambres)
      choixChambre->addItem(enTexte::champ(c, "numero") + QStringLiteral(" · ") + enTexte::champ(c, "type") +
                                QStringLiteral(" · ") +
                                libellesCodes::libelleCode(enTexte::champ(c, "statut")),
                            enTexte::champ(c, "iu"));
    choixChambre->setPlaceholderText(QStringLiteral("Aucune"));
    // Adding the first entry selected it; -1 brings the placeholder back. No handler is connected
    // yet, so opening an existing tenant leaves the stored property, rent and currency untouched.
    choixChambre->setCurrentIndex(-1);
    l->addWidget(
        elementsHotel::avecLibelle(QStringLiteral("Chambre / appartement enregistré"), choixChambre, d));
    l->addWidget(hotelLocatairesScreen::aide(QStringLiteral("Remplit le bien, le loyer et la devise"),
                                             "aideChambre", d));
    alerteChambre = elementsHotel::texte(QString(), "alerteChambre", d);
    alerteChambre->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(theme::kRougeErreur).name()));
    alerteChambre->hide();
    l->addWidget(alerteChambre);
  }
  auto* bien = new QLineEdit(enTexte::champ(loc, "bien"), d);
  bien->setObjectName(QStringLiteral("champBien"));
  l->addWidget(elementsHotel::avecLibelle(QStringLiteral("Bien / appartement"), bien, d));

  auto* rangee = new QHBoxLayout;
  const QVariant loyerStocke = loc.value(QStringLiteral("loyer_mensuel"));
  // A missing rent gives an empty field rather than a 0, so the required-amount check can still
  // refuse it.
  auto* loyer = new QLineEdit(loyerStocke.isNull() || !loyerStocke.isValid()
                                  ? QString()
                                  : montants::formatFr(hotelCalculs::nombre(loyerStocke)),
                              d);
  loyer->setObjectName(QStringLiteral("champLoyer"));
  loyer->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto* devise = new QComboBox(d);
  devise->setObjectName(QStringLiteral("choixDevise"));
  devise->addItems({QStringLiteral("FC"), QStringLiteral("USD"), QStringLiteral("FCFA")});
  // A currency outside the list is shown as it is and kept.
  const auto poserDevise = [devise](const QString& code) {
    if (devise->findText(code) < 0) devise->addItem(code);
    devise->setCurrentText(code);
  };
  poserDevise(etat->devise);
  // Connected before `majEquivalence` is, and Qt calls slots in the order of connection: the
  // deposit line is therefore rewritten with the new currency, not the previous one.
  connect(devise, &QComboBox::currentTextChanged, d, [etat](const QString& t) { etat->devise = t; });
  rangee->addWidget(elementsHotel::avecLibelle(QStringLiteral("Loyer mensuel *"), loyer, d), 2);
  rangee->addWidget(elementsHotel::avecLibelle(QStringLiteral("Devise"), devise, d), 1);
  l->addLayout(rangee);

  const QString jourStocke = enTexte::champ(loc, "jour_echeance");
  auto* jour = new QLineEdit(nouveau || jourStocke.isEmpty() ? QStringLiteral("1") : jourStocke, d);
  jour->setObjectName(QStringLiteral("champJourEcheance"));
  jour->setInputMethodHints(Qt::ImhDigitsOnly);
  l->addWidget(elementsHotel::avecLibelle(QStringLiteral("Jour d'échéance du loyer (1-31)"), jour, d));
  l->addWidget(hotelLocatairesScreen::aide(
      QStringLiteral("Jour du mois où le loyer est dû (ex. 5 = le 5 de chaque mois)."), "aideJour", d));

  const QString debutStocke = enTexte::champ(loc, "date_debut_bail");
  auto* ligneMois = new QHBoxLayout;
  // Keeps the year and month of the stored date: "2026-01-15" shows as "2026-01". A shorter text
  // leaves the field empty.
  auto* mois = new QLineEdit(debutStocke.size() >= 7 ? debutStocke.left(7) : QString(), d);
  mois->setObjectName(QStringLiteral("champMoisDebut"));
  mois->setReadOnly(true);
  mois->setPlaceholderText(QStringLiteral("Appuyez pour choisir (ex. 2026-01)"));
  auto* boutonMois = new QToolButton(d);
  boutonMois->setObjectName(QStringLiteral("boutonMoisDebut"));
  boutonMois->setAutoRaise(true);
  // The button has two roles that follow the field: it clears a month that is set, and opens the
  // calendar when there is none. Call this after each change of the field, which has no handler of
  // its own for it.
  const auto majBoutonMois = [mois, boutonMois] {
    const bool plein = !mois->text().isEmpty();
    boutonMois->setText(plein ? QStringLiteral("Effacer") : QStringLiteral("📅"));
    boutonMois->setToolTip(plein ? QStringLiteral("Effacer") : QStringLiteral("Choisir le mois"));
    boutonMois->setAccessibleName(boutonMois->toolTip());
  };
  majBoutonMois();
  ligneMois->addWidget(mois, 1);
  ligneMois->addWidget(boutonMois);
  auto* boiteMois = new QWidget(d);
  boiteMois->setLayout(ligneMois);
  ligneMois->setContentsMargins(0, 0, 0, 0);
  l->addWidget(elementsHotel::avecLibelle(QStringLiteral("Mois de début de paiement"), boiteMois, d));
  l->addWidget(hotelLocatairesScreen::aide(
      QStringLiteral("Mois à partir duquel le loyer est dû. Sert à compter les mois réellement "
                     "impayés (ceux jamais saisis inclus)."),
      "aideMois", d));
  QPointer<QWidget> ecran(this);
  const auto choisirMois = [mois, majBoutonMois, ecran]() -> QCoro::Task<> {
    // The month is completed to its first day to start the calendar there. An empty field gives
    // "-01", which is no date, so the calendar starts at today.
    QDate initiale = QDate::fromString(mois->text() + QStringLiteral("-01"), formatsDate::kJourStocke);
    if (!initiale.isValid()) initiale = horloge::maintenant().date();
    // The editor can close while the calendar is open; the guarded copy tells whether the field is
    // still there to be written.
    QPointer<QLineEdit> champ(mois);
    const std::optional<QDate> date = co_await dialogueDate::choisir(
        ecran, QStringLiteral("Choisir le mois de début (le jour est ignoré)"), initiale, QDate(2015, 1, 1),
        QDate(2100, 1, 1), dialogueDate::Ouverture::Annees);
    if (!date || !champ) co_return;
    champ->setText(date->toString(formatsDate::kMoisCle));
    majBoutonMois();
  };
  connect(boutonMois, &QToolButton::clicked, d, [mois, majBoutonMois, choisirMois] {
    // Clearing returns at once, without opening the calendar. A tap on the field itself opens it
    // whether a month is set or not.
    if (!mois->text().isEmpty()) {
      mois->clear();
      majBoutonMois();
      return;
    }
    lancerTache(choisirMois(), hotelLocatairesScreen::kTache);
  });
  new hotelLocatairesScreen::Clic(
      mois, [choisirMois] { lancerTache(choisirMois(), hotelLocatairesScreen::kTache); });

  QLineEdit* garantie = nullptr;
  QLabel* equivalence = nullptr;
  // The initial deposit is asked for at creation only. When editing, both pointers stay null,
  // which the code below tests.
  if (nouveau) {
    garantie = new QLineEdit(d);
    garantie->setObjectName(QStringLiteral("champGarantie"));
    garantie->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    l->addWidget(elementsHotel::avecLibelle(QStringLiteral("Garantie / caution déjà versée"), garantie, d));
    l->addWidget(hotelLocatairesScreen::aide(
        QStringLiteral("Situation initiale : montant réel de la caution."), "aideGarantie", d));
    equivalence = elementsHotel::texte(QString(), "boiteEquivalence", d);
    equivalence->setProperty("role", "carte");
    equivalence->setContentsMargins(10, 6, 10, 6);
    equivalence->hide();
    l->addWidget(equivalence);
  }
  // Expresses the deposit as a number of rent periods. A positive tariff price takes precedence
  // over the typed rent, with the tariff's own unit; otherwise the rent counts per month. A
  // deposit of 300 against a rent of 150 gives a ratio of 2.
  const auto majEquivalence = [etat, garantie, equivalence, loyer] {
    if (!garantie || !equivalence) return;
    const bool tarif = montants::centimes(etat->prixTarif) > 0;
    const double reference =
        tarif ? etat->prixTarif : hotelLocatairesScreen::lireMontant(loyer->text(), true);
    const QString mode = tarif ? etat->modeTarif : QStringLiteral("mois");
    const double depot = hotelLocatairesScreen::lireMontant(garantie->text(), false);
    // Also covers amounts the reader refuses, since they come back as 0: the line is hidden while
    // the user is still typing, and the division below never gets a zero divisor.
    if (montants::centimes(depot) <= 0 || montants::centimes(reference) <= 0) {
      equivalence->hide();
      equivalence->clear();
      saisieLocataires::ajuster(equivalence->window());
      return;
    }
    const QString unite = hotelCalculs::motUnite(mode);
    equivalence->setText(QStringLiteral("Garantie ≈ ") + loyersMois::ratioTexte(depot / reference) +
                         QLatin1Char(' ') + unite + QStringLiteral(" (") +
                         montants::formatMontant(reference, etat->devise) + QStringLiteral(" / ") + unite +
                         QLatin1Char(')'));
    equivalence->show();
    saisieLocataires::ajuster(equivalence->window());
  };
  if (garantie) {
    connect(garantie, &QLineEdit::textChanged, d, majEquivalence);
    connect(loyer, &QLineEdit::textChanged, d, majEquivalence);
    connect(devise, &QComboBox::currentTextChanged, d, majEquivalence);
  }

  if (choixChambre) {
    // Fills the sheet from the chosen room: status warning, property, then tariff. The blank entry
    // clears the remembered room and hides the warning, but leaves the texts already filled in.
    connect(choixChambre, &QComboBox::currentIndexChanged, d,
            [choixChambre, alerteChambre, chambres, tarifs, etat, bien, loyer, poserDevise, majEquivalence,
             d](int) {
              const QString iu = choixChambre->currentData().toString();
              Row trouvee;
              for (const Row& c : chambres)
                if (!iu.isEmpty() && enTexte::champ(c, "iu") == iu) trouvee = c;
              etat->chambre = trouvee;
              const QString statut = enTexte::champ(trouvee, "statut");
              // These three states bring up a warning and do not block the save.
              const bool prise = statut == QLatin1String("occupee") || statut == QLatin1String("reservee") ||
                                 statut == QLatin1String("maintenance");
              alerteChambre->setText(QStringLiteral("⚠ Cette chambre est déjà « ") +
                                     libellesCodes::libelleCode(statut) + QStringLiteral(" »."));
              alerteChambre->setVisible(prise);
              if (trouvee.isEmpty()) return;
              const QString type = enTexte::champ(trouvee, "type");
              // Room "12" of type "Studio" gives "12 (Studio)"; without a type the number stands
              // alone.
              bien->setText(enTexte::champ(trouvee, "numero") +
                            (type.isEmpty() ? QString() : QStringLiteral(" (") + type + QLatin1Char(')')));
              const Row tarif = loyersMois::tarifDe(trouvee, tarifs);
              if (!tarif.isEmpty()) {
                // Price and mode must be in the state before `setText` below, which fires
                // `majEquivalence` at once for a new tenant.
                etat->prixTarif = hotelCalculs::nombre(tarif.value(QStringLiteral("prix")));
                const QString mode = enTexte::champ(tarif, "mode");
                etat->modeTarif = mode.isEmpty() ? QStringLiteral("mois") : mode;
                // A tariff without a positive price leaves the typed rent as it is.
                if (montants::centimes(etat->prixTarif) > 0)
                  loyer->setText(montants::formatFr(etat->prixTarif));
                const QString dev = enTexte::champ(tarif, "devise");
                if (!dev.isEmpty()) poserDevise(dev);
              }
              // Called explicitly because a rent and currency equal to those already shown emit no
              // signal, although the price or mode behind the line may have changed.
              majEquivalence();
              // The warning may just have appeared or gone, which changes the height the sheet
              // needs.
              saisieLocataires::ajuster(d);
            });
  }

  auto* enregistrer =
      bouton::simple(QStringLiteral("Enregistrer"), d, "primaire", QStringLiteral("boutonEnregistrer"), 44);
  bas->addWidget(enregistrer);
  // An empty name or an unreadable amount keeps the sheet open: no rent is ever stored as 0 by mistake.
  connect(enregistrer, &QPushButton::clicked, d, [d, nom, loyer, garantie] {
    bool refuse = hotelLocatairesScreen::montantRefuse(loyer, QStringLiteral("Loyer mensuel"), true);
    // The call stands left of `||` so that the deposit is checked and marked even when the rent
    // has already been refused; the user sees both errors at once.
    refuse = hotelLocatairesScreen::montantRefuse(garantie, QStringLiteral("Garantie"), false) || refuse;
    if (!refuse && !nom->text().trimmed().isEmpty()) d->accept();
  });
  clavier::actionPrincipale(d, enregistrer);
  clavier::premierFocus(d, nom);
  elementsHotel::ouvrir(d, this);

  *lire = [=]() {
    bool ok = false;
    // An empty or non-numeric day becomes 1, the default the field also starts with.
    int jourEcheance = jour->text().trimmed().toInt(&ok);
    if (!ok) jourEcheance = 1;
    const QString moisTexte = mois->text().trimmed();
    static const QRegularExpression reMois(QStringLiteral("^\\d{4}-\\d{2}$"));
    // An emptied field keeps a stored start.
    const QString debut =
        reMois.match(moisTexte).hasMatch() ? moisTexte + QStringLiteral("-01") : debutStocke;
    // A room picked in this sheet wins, then the id the tenant already had, then 0 for no room.
    QVariant idChambre = 0;
    if (!etat->chambre.isEmpty())
      idChambre = etat->chambre.value(QStringLiteral("id"));
    else if (!nouveau && !loc.value(QStringLiteral("id_chambre")).isNull() &&
             loc.contains(QStringLiteral("id_chambre")))
      idChambre = loc.value(QStringLiteral("id_chambre"));
    const QString statut = enTexte::champ(loc, "statut");
    Saisie s;
    s.valeurs =
        Row{{QStringLiteral("iu"), enTexte::champ(loc, "iu")},
            {QStringLiteral("nom"), nom->text().trimmed()},
            {QStringLiteral("tel"), tel->text().trimmed()},
            {QStringLiteral("bien"), bien->text().trimmed()},
            {QStringLiteral("id_chambre"), idChambre},
            {QStringLiteral("loyer_mensuel"), hotelLocatairesScreen::lireMontant(loyer->text(), true)},
            {QStringLiteral("devise"), etat->devise},
            {QStringLiteral("date_debut_bail"), debut},
            {QStringLiteral("jour_echeance"), jourEcheance},
            {QStringLiteral("statut"), nouveau || statut.isEmpty() ? QStringLiteral("actif") : statut}};
    // Without a deposit field, as when editing, no initial deposit is passed on.
    s.garantieInitiale = garantie ? hotelLocatairesScreen::lireMontant(garantie->text(), false) : 0.0;
    // Stays empty unless a room was picked in this sheet, so saving a tenant whose room was left
    // alone does not touch that room's status.
    s.iuChambre = enTexte::champ(etat->chambre, "iu");
    return s;
  };
  return d;
}

// Hands the hook the list and balances of the last completed load, without reading anything again.
// While no hook is set, the button has no effect.
void HotelLocatairesScreen::_rapportSituation() {
  if (hotelLocatairesScreen::rapport()) hotelLocatairesScreen::rapport()(this, _locataires, _soldes);
}
