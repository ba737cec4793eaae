/*
 * Runs a register screen: a search field, an entry form, a list of painted cards and a floating
 * add button. construire builds the widgets and starts the first load. charger fills _toutes,
 * filtrerAffichage derives _affichees from it and the query, and afficher sets the widgets from
 * the current state. Saving and deleting end with a new load, so the list shows stored rows and
 * not a local guess. The delegate paints the cards and turns clicks into signals, which the screen
 * answers with the menu or the details sheet.
 */
#include "secteurs/transport/registre_transport_ecran.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/taches.h"
#include "secteurs/transport/elements_transport.h"
#include "secteurs/transport/preferences_transport.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/cadre_registre.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/liste_responsive.h"
#include "ui/modele_lignes.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace et = elementsTransport;

namespace registreTransportEcran {
namespace {
// Margin, icon tile and gap between cards, in pixels. Measuring, painting and click testing share
// them, so a change here keeps the three in step.
constexpr int kMarge = 12;
constexpr int kTuile = 44;
constexpr int kEcart = 8;

// A failure of the system itself reads "Exception: " and its detail.
QString texteEchec(const std::exception& e) {
  // The prefix is added once: "timeout" becomes "Exception: timeout", while a text that already
  // has it stays as it is.
  const QString t = texteErreur(e);
  return t.startsWith(QLatin1String("Exception: ")) ? t : QStringLiteral("Exception: ") + t;
}

// A list whose last card can scroll clear of the floating button.
class Vue : public QListView {
 public:
  using QAbstractScrollArea::setViewportMargins;
  using QListView::QListView;
};

// Text drawn over a tint of its own colour needs contrast: lighter in the dark theme, darker in
// the light one.
QColor texteSurTeinte(const QColor& c) { return theme::estSombre() ? c.lighter(170) : c.darker(115); }

QColor teinte(const QColor& c, int alpha) {
  QColor t = c;
  t.setAlpha(alpha);
  return t;
}
}  // namespace
}  // namespace registreTransportEcran

// ---- card

CarteTransportDelegue::CarteTransportDelegue(ModeleLignes* modele, Contenu contenu, Lignes lignes,
                                             QObject* parent)
    : QStyledItemDelegate(parent),
      _modele(modele),
      _contenu(std::move(contenu)),
      _lignes(std::move(lignes)) {}

// Takes the card's rectangle, without the gap below it. paint and editorEvent both call it with
// that same rectangle, so the area that answers the click is the one where the dots are drawn.
QRect CarteTransportDelegue::boutonMenu(const QRect& rect) {
  return QRect(rect.right() - registreTransportEcran::kMarge - 32, rect.top() + 8, 32, 32);
}

// Must add up the same heights as paint uses. With both fonts 16 high and two lines:
// 12+16+4+16+8+4 = 60, then 2*18+12 gives 108, and the gap makes 116. The width of 0 leaves the
// width to the view.
QSize CarteTransportDelegue::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QFont gras = option.font;
  gras.setBold(true);
  const int hTitre = QFontMetrics(gras).height();
  const int hLigne = QFontMetrics(option.font).height();
  // Every register's card has its chips.
  int h = registreTransportEcran::kMarge + hTitre + 4 + hLigne + 8 + 4;
  // _lignes has to return as many lines as _contenu puts in `lignes`: a lower count lets the text
  // run out of the card, a higher one leaves a blank.
  h += _lignes(_modele->ligne(index.row())) * (hLigne + 2) + registreTransportEcran::kMarge;
  // The floor is the tile with a margin above and below, 44+24 = 68, so a card with little text
  // still holds its icon.
  return {0, std::max(h, registreTransportEcran::kTuile + 2 * registreTransportEcran::kMarge) +
                 registreTransportEcran::kEcart};
}

// Draws background, icon tile, title, chips, lines and menu dots, with y moving down after each
// text row. The painter is shared with the other items, hence the save and restore around it all.
void CarteTransportDelegue::paint(QPainter* p, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  const theme::Couleurs& th = theme::couleurs();
  const CarteTransport c = _contenu(_modele->ligne(index.row()));
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  // The item's rectangle includes the gap; taking 8 off the bottom leaves it empty between two
  // cards.
  const QRect carte = option.rect.adjusted(0, 0, -1, -registreTransportEcran::kEcart);
  et::fondCarte(p, option, carte, registreTransportEcran::teinte(c.couleur, 110));

  const QRect tuile(carte.left() + registreTransportEcran::kMarge,
                    carte.top() + registreTransportEcran::kMarge, registreTransportEcran::kTuile,
                    registreTransportEcran::kTuile);
  QPainterPath t;
  t.addRoundedRect(QRectF(tuile), 10, 10);
  p->fillPath(t, registreTransportEcran::teinte(c.couleur, theme::estSombre() ? 70 : 38));
  QFont icone = option.font;
  icone.setPointSizeF(option.font.pointSizeF() * 1.5);
  p->setFont(icone);
  p->setPen(registreTransportEcran::texteSurTeinte(c.couleur));
  p->drawText(tuile, Qt::AlignCenter, c.icone);

  const QRect menu = boutonMenu(carte);
  const int x = tuile.right() + 12;
  // Title and chips stop 8 pixels before the menu button, so a long title is elided and doesn't
  // run under the dots.
  const int largeur = menu.left() - 8 - x;
  QFont gras = option.font;
  gras.setBold(true);
  const QFontMetrics fmg(gras), fm(option.font);
  int y = carte.top() + registreTransportEcran::kMarge;
  p->setFont(gras);
  p->setPen(th.texte);
  p->drawText(QRect(x, y, largeur, fmg.height()), Qt::AlignLeft | Qt::AlignVCenter,
              fmg.elidedText(c.titre, Qt::ElideRight, largeur));
  y += fmg.height() + 4;
  if (!c.puces.isEmpty()) {
    int px = x;
    p->setFont(option.font);
    for (const CarteTransport::Puce& puce : c.puces) {
      const QColor teinte = puce.couleur.isValid() ? puce.couleur : QColor(0x61, 0x61, 0x61);
      // A chip is its text plus 16, cut to the room left. With 200 available, a text of 80 takes
      // 96 and the next chip starts at 102; a text of 90 would need 106 but gets 98, and is
      // elided. A third finds no room, and the loop stops.
      const int w = std::min(fm.horizontalAdvance(puce.texte) + 16, x + largeur - px);
      if (w <= 16) break;
      const QRect r(px, y, w, fm.height() + 8);
      QPainterPath b;
      b.addRoundedRect(QRectF(r), r.height() / 2.0, r.height() / 2.0);
      p->fillPath(b, registreTransportEcran::teinte(teinte, theme::estSombre() ? 70 : 36));
      p->setPen(registreTransportEcran::texteSurTeinte(teinte));
      p->drawText(r, Qt::AlignCenter, fm.elidedText(puce.texte, Qt::ElideRight, w - 12));
      px += w + 6;
    }
    y += fm.height() + 8 + 4;
  }
  p->setFont(option.font);
  p->setPen(th.discret);
  // These lines may use the width up to the button's right edge, more than the title has.
  for (const QString& l : c.lignes) {
    p->drawText(QRect(x, y, menu.right() - x, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(l, Qt::ElideRight, menu.right() - x));
    y += fm.height() + 2;
  }

  QFont points = option.font;
  points.setBold(true);
  points.setPointSizeF(option.font.pointSizeF() * 1.3);
  p->setFont(points);
  p->setPen(th.discret);
  p->drawText(menu, Qt::AlignCenter, QStringLiteral("⋮"));
  p->restore();
}

// Acts on the left button's release: on the dots it emits `menu` with the global position,
// elsewhere on the card `ouvrir`. The dots are tested first because they lie inside the card. A
// release in the gap does nothing but is still consumed.
bool CarteTransportDelegue::editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
  if (e->type() == QEvent::MouseButtonRelease) {
    const auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() == Qt::LeftButton) {
      const QRect carte = option.rect.adjusted(0, 0, -1, -registreTransportEcran::kEcart);
      if (boutonMenu(carte).contains(me->position().toPoint()))
        Q_EMIT menu(index.row(), me->globalPosition().toPoint());
      else if (carte.contains(me->position().toPoint()))
        Q_EMIT ouvrir(index.row());
      return true;
    }
  }
  return QStyledItemDelegate::editorEvent(e, m, option, index);
}

// ---- screen

RegistreTransportEcran::RegistreTransportEcran(TextesRegistre textes, QWidget* parent, FormeRegistre forme)
    : QWidget(parent), _t(std::move(textes)), _forme(std::move(forme)) {
  setObjectName(_t.nom);
}

RegistreTransportEcran::~RegistreTransportEcran() = default;

// The constructor doesn't call this. It must run once before the form is opened or a load started,
// since those use the widgets made here without testing them.
void RegistreTransportEcran::construire() {
  auto* racine = disposition::colonne(this, {}, 0);
  QFrame* barre =
      et::barreRegistre(this, _t.titre, _t.membre, _t.libelleExporter, [this] { return charger(); });
  racine->addWidget(barre);

  auto* colonne = new QWidget;
  colonne->setObjectName(QStringLiteral("colonneRegistre"));
  auto* col = disposition::colonne(colonne, {16, 12, 16, 0}, _forme.espacement);
  _recherche = saisie::champ(colonne, QStringLiteral("recherche"), _t.indication);
  _recherche->setAccessibleName(_t.indication);
  _recherche->setClearButtonEnabled(true);
  _recherche->setMinimumHeight(40);
  if (_forme.loupe) _recherche->addAction(et::iconeRecherche(), QLineEdit::LeadingPosition);
  // Typing filters the rows already loaded and doesn't read the database or server again.
  connect(_recherche, &QLineEdit::textChanged, this, [this](const QString& q) {
    _requete = q;
    filtrerAffichage();
  });
  placerRecherche(col, _recherche);

  _form = carte::cadre(colonne, QStringLiteral("formulaire"));
  QWidget* interieur = _form;
  QScrollArea* defile = nullptr;
  // With a scrolling form, header, fields and buttons go into an inner widget, which the scroll
  // area takes over once it is filled. Otherwise they sit directly in the frame.
  if (_forme.formulaireDefilant) {
    defile = defilement::zone(_form);
    interieur = surface::fond(nullptr, "transparent");
  }
  auto* f = disposition::colonne(interieur, {16, 12, 12, 14}, _forme.espacementFormulaire);
  QToolButton* fermer = et::enteteFormulaire(f, interieur, &_iconeForm, &_titreForm);
  champs(f);
  QPushButton* annuler = et::boutonsFormulaire(f, interieur, &_sauver);
  if (defile) {
    defile->setWidget(interieur);
    auto* lf = disposition::colonne(_form, {});
    lf->addWidget(defile);
  }
  _form->hide();
  // A scrolling form shares the height 5 to 3 with the list while it is open. A fixed one keeps
  // its own height and the list takes the rest.
  col->addWidget(_form, _forme.formulaireDefilant ? 5 : 0);
  connect(fermer, &QToolButton::clicked, this, &RegistreTransportEcran::fermerFormulaire);
  connect(annuler, &QPushButton::clicked, this, &RegistreTransportEcran::fermerFormulaire);
  connect(_sauver, &QPushButton::clicked, this,
          [this] { lancerTache(enregistrer(), QStringLiteral("Enregistrement")); });

  et::VueVide vide{};
  // The pages of this stack are chosen by number in afficher: 0 while loading, 1 when there is
  // nothing to show, 2 for the list, which therefore has to be added after the other two.
  _pile = et::pileRegistre(colonne, _forme.glyphe, _recherche, &vide);
  _texteVide = vide.texte;
  _effacer = vide.effacer;

  _modele = new ModeleLignes(
      QStringLiteral("id"),
      [this](const Row& r, int, int role) -> QVariant {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return titreDe(r);
        return {};
      },
      this);
  auto* vue = new registreTransportEcran::Vue(_pile);
  // Room under the last card, so that the add button doesn't cover its menu.
  if (_forme.margeBasListe) vue->setViewportMargins(0, 0, 0, _forme.margeBasListe);
  _vue = vue;
  et::preparerListe(_vue, _modele);
  auto* delegue = new CarteTransportDelegue(
      _modele, [this](const Row& r) { return carte(r); }, [this](const Row& r) { return lignesCarte(r); },
      _vue);
  _vue->setItemDelegate(delegue);
  connect(delegue, &CarteTransportDelegue::menu, this, [this](int rang, QPoint g) { menuCarte(rang, g); });
  // Without details, clicking a card does nothing; its menu still works. `activated` opens the
  // same sheet from the keyboard.
  if (_forme.details) {
    connect(delegue, &CarteTransportDelegue::ouvrir, this,
            [this](int rang) { ouvrirDetails(_modele->ligne(rang)); });
    connect(_vue, &QListView::activated, this,
            [this](const QModelIndex& i) { ouvrirDetails(_modele->ligne(i.row())); });
  }
  _pile->addWidget(_vue);
  col->addWidget(_pile, _forme.formulaireDefilant ? 3 : 1);
  racine->addWidget(new ListeResponsive(colonne, this), 1);

  _ajouter = creerBoutonAjouter(this, _t.boutonAjouter);
  connect(_ajouter, &QPushButton::clicked, this, [this] { ouvrirFormulaire(); });
  clavier::premierFocus(this, _recherche);
  // An empty form and a first display come before the load, which itself calls afficher and so
  // needs everything above in place.
  remplir(std::nullopt);
  afficher();
  lancerTache(charger(), _t.nom);
  // Received rows of this table trigger a reload. It may overlap one already running; charger
  // sorts that out.
  if (_t.membre)
    suiviReception::suivre(this, {QString::fromLatin1(_t.membre->table)}, [this] { return charger(); });
}

void RegistreTransportEcran::placerRecherche(QVBoxLayout* colonne, QLineEdit* recherche) {
  colonne->addWidget(recherche);
}

// isHidden tells whether the form itself was hidden, so an open form counts as open even while the
// whole screen is not on show.
bool RegistreTransportEcran::formulaireOuvert() const { return _form && !_form->isHidden(); }

// Qt can send a resize before construire has run, hence the test on the button.
void RegistreTransportEcran::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (_ajouter) cadreRegistre::placerAjouter(_ajouter, this, 20);
}

void RegistreTransportEcran::setChargement(bool oui) {
  _chargement = oui;
  afficher();
}

// Sets the widgets from _chargement, _idEdite, _affichees, _requete and the form's visibility, so
// call it after changing one of them. The add button shows only while the form is closed.
void RegistreTransportEcran::afficher() {
  _sauver->setEnabled(!_chargement);
  _sauver->setText(_idEdite ? QStringLiteral("MODIFIER") : QStringLiteral("AJOUTER"));
  _titreForm->setText(_idEdite ? _t.titreModification : _t.titreAjout);
  _iconeForm->setText(_idEdite ? QStringLiteral("✎") : QStringLiteral("✚"));
  _ajouter->setVisible(_form->isHidden());
  if (_chargement) {
    _pile->setCurrentIndex(0);
    return;
  }
  if (_affichees.isEmpty()) {
    // An empty register and a search without result read differently: the second quotes the query
    // and offers the button that clears it.
    _texteVide->setText(_requete.isEmpty() ? _t.vide
                                           : _t.prefixeVide + QLatin1Char('"') + _requete + QLatin1Char('"'));
    _effacer->setVisible(!_requete.isEmpty());
    _pile->setCurrentIndex(1);
    return;
  }
  _pile->setCurrentIndex(2);
}

void RegistreTransportEcran::filtrerAffichage() {
  _affichees = filtrer(_toutes, _requete);
  _modele->remplacer(_affichees);
  afficher();
}

// Each load takes a number, and only the latest may change the screen. If load 1 is still waiting
// when load 2 starts, _generation is 2 and load 1 returns without effect, whichever answers first.
QCoro::Task<> RegistreTransportEcran::charger() {
  QPointer<RegistreTransportEcran> self(this);
  const int generation = ++_generation;
  setChargement(true);
  // Read again at each load; saving and deleting then use this value, so they go to the place the
  // displayed rows came from.
  _enLigne = preferencesTransport::enLigne();
  QString echec;
  try {
    Rows lignes = co_await lire(_enLigne);
    if (!self || generation != _generation) co_return;
    _toutes = std::move(lignes);
  } catch (const std::exception& e) {
    // Only a local is written here: the screen may have been destroyed during the wait, and is
    // tested just below before a member is touched.
    echec = registreTransportEcran::texteEchec(e);
  }
  if (!self || generation != _generation) co_return;
  if (!echec.isEmpty()) {
    qInfo().noquote() << _t.consoleChargement + echec;
    et::message(this, QStringLiteral("Erreur de chargement: ") + echec, et::Ton::Echec);
  }
  // Set directly, since filtrerAffichage ends with afficher. After a failure _toutes still holds
  // the earlier rows, and they are shown again.
  _chargement = false;
  filtrerAffichage();
}

void RegistreTransportEcran::ouvrirFormulaire(const std::optional<Row>& ligne) {
  _idEdite.reset();
  if (ligne) {
    bool ok = false;
    // Read through text, so an id stored as a number or as a string is accepted.
    const qint64 id = ligne->value(QStringLiteral("id")).toString().toLongLong(&ok);
    if (ok) _idEdite = id;
  }
  remplir(ligne);
  // Shown before afficher, which hides the add button according to the form's state.
  _form->show();
  afficher();
  if (QWidget* w = premierChamp()) w->setFocus();
}

void RegistreTransportEcran::fermerFormulaire() {
  _form->hide();
  _idEdite.reset();
  remplir(std::nullopt);
  afficher();
}

// Checks first, then writes, then reloads. A refusal or a failed write leaves the form open with
// what was typed; only a success closes it.
QCoro::Task<> RegistreTransportEcran::enregistrer() {
  QPointer<RegistreTransportEcran> self(this);
  if (_chargement) co_return;
  if (const std::optional<QString> r = refus()) {
    et::message(this, *r, et::Ton::Refus);
    co_return;
  }
  // Copied before the wait: closing the form meanwhile resets _idEdite, and the message after the
  // write must still tell a change from an addition.
  const std::optional<qint64> id = _idEdite;
  setChargement(true);
  QString echec;
  try {
    co_await ecrire(_enLigne, id);
  } catch (const std::exception& e) {
    echec = registreTransportEcran::texteEchec(e);
  }
  if (!self) co_return;
  if (!echec.isEmpty()) {
    qInfo().noquote() << QStringLiteral("Erreur lors de la sauvegarde: ") + echec;
    setChargement(false);
    et::message(this, QStringLiteral("Erreur lors de la sauvegarde: ") + echec, et::Ton::Echec);
    co_return;
  }
  if (id)
    et::message(this, _t.modifie, et::Ton::Modification);
  else
    et::message(this, _t.ajoute, et::Ton::Ajout);
  // _chargement is still true here, so the list stays on the loading page until the reload ends.
  fermerFormulaire();
  co_await charger();
}

// The id is taken by value because the question and the write both suspend, and the list may be
// replaced meanwhile. The screen is tested after each wait.
QCoro::Task<> RegistreTransportEcran::supprimer(qint64 id) {
  QPointer<RegistreTransportEcran> self(this);
  const bool oui = co_await et::confirmer(this, QStringLiteral("Confirmer la suppression"), _t.question,
                                          QStringLiteral("Annuler"), QStringLiteral("Supprimer"));
  if (!self || !oui) co_return;
  setChargement(true);
  QString echec;
  try {
    co_await retirer(_enLigne, id);
  } catch (const std::exception& e) {
    echec = registreTransportEcran::texteEchec(e);
  }
  if (!self) co_return;
  if (!echec.isEmpty()) {
    qInfo().noquote() << _t.consoleSuppression + echec;
    setChargement(false);
    et::message(this, _t.echecSuppression + echec, et::Ton::Echec);
    co_return;
  }
  et::message(this, _t.supprime, et::Ton::Ajout);
  co_await charger();
}

void RegistreTransportEcran::ouvrirDetails(const Row& ligne) {
  if (ligne.isEmpty()) return;
  // A row whose name column is null gets the general title in place of its own.
  const QString titre = ligne.value(_t.colonneNom).isNull() ? _t.titreDetails : titreDe(ligne);
  QVBoxLayout* corps = nullptr;
  QDialog* d = et::feuille(this, QStringLiteral("details"), titre, &corps);
  for (const auto& [libelle, valeur] : details(ligne)) et::ligneDetail(corps, libelle, valeur);
  corps->addStretch(1);
  auto* boutons = disposition::ligne(12);
  auto* modifier =
      bouton::simple(QStringLiteral("MODIFIER"), d, "primaire", QStringLiteral("modifierDetails"));
  auto* supprimer =
      bouton::simple(QStringLiteral("SUPPRIMER"), d, "danger", QStringLiteral("supprimerDetails"));
  boutons->addWidget(modifier, 1);
  boutons->addWidget(supprimer, 1);
  d->layout()->addItem(boutons);
  // The row may belong to the model, which a reload can replace while the sheet is open, so the
  // buttons work on a copy.
  const Row copie = ligne;
  const qint64 id = ligne.value(QStringLiteral("id")).toLongLong();
  connect(modifier, &QPushButton::clicked, this, [this, d, copie] {
    d->close();
    ouvrirFormulaire(copie);
  });
  connect(supprimer, &QPushButton::clicked, this, [this, d, id] {
    d->close();
    // `this->` is needed: the local button named supprimer hides the method.
    lancerTache(this->supprimer(id), QStringLiteral("Suppression"));
  });
  d->setAttribute(Qt::WA_DeleteOnClose);
  if (QWidget* w = window()) {
    // Places the sheet at the bottom centre of the window. For 1000 by 800, 70 % is 560, capped to
    // 520, and the width is capped to 680, so it starts at 160, 280 within the window.
    const int h = std::min(w->height() * 70 / 100, 520);
    const int l = std::min(w->width(), 680);
    d->setGeometry(QRect(w->mapToGlobal(QPoint((w->width() - l) / 2, w->height() - h)), QSize(l, h)));
  }
  poserVoile(d);
  d->open();
  // The focus starts on the edit button, so Enter doesn't land on the delete one.
  clavier::premierFocus(d, modifier);
}

// Offers the sheet's two actions straight from the card. Deletion goes through supprimer here too,
// so it asks for confirmation either way.
QMenu* RegistreTransportEcran::menuCarte(int rang, QPoint global) {
  return et::menuCarte(
      this, _vue, _modele, rang, global, [this](const Row& ligne) { ouvrirFormulaire(ligne); },
      [this](qint64 id) { lancerTache(supprimer(id), QStringLiteral("Suppression")); });
}
