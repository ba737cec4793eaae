/*
 * Draws a branch's product catalogue as cards and runs its add, edit, delete, send and receive
 * actions, with a descriptor deciding labels, fields and table for savings or credit. Rows flow
 * one way: refreshProduits reads them into _lignes, dessiner turns each into a card, and the
 * card's signals lead back to the dialogs. A change is written locally first, then the list is
 * reloaded and the change is sent. The actions are coroutines that may outlive the screen or the
 * dialog, so they hold QPointers and test them after a wait before touching either.
 */
#include "secteurs/cooperative/produits_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "clients/feuilles_clients.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/cooperative/produits_cooperative.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/cadre_registre.h"
#include "ui/carte_glissante.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace cooperativeProduitsScreen {
namespace {
constexpr int kDuree = 4000;
const QString kContexte = QStringLiteral("Produits coopérative");

enum class Icone { argent, tendance, groupe, banque, carte };

// Contributions are matched by prefix, so COTISATION FERMEE gives argent, while DAT and TOTTINE
// must match exactly. Other texts, an empty one included, fall to banque; carte is not returned
// here, since credit cards ask for it directly.
Icone iconeCategorie(const QString& c) {
  if (c.startsWith(QLatin1String("COTISATION"))) return Icone::argent;
  if (c == QLatin1String("DAT")) return Icone::tendance;
  if (c == QLatin1String("TOTTINE")) return Icone::groupe;
  return Icone::banque;
}

// A disc in the colour with the icon drawn in white.
QPixmap badge(const QColor& fond, Icone icone) {
  // The pixmap is allocated in device pixels and then told its ratio, so the painting below stays
  // in a 44 by 44 logical square: at a ratio of 2 it holds 88 by 88 pixels.
  const qreal dpr = qApp->devicePixelRatio();
  QPixmap px(QSize(44, 44) * dpr);
  px.setDevicePixelRatio(dpr);
  // A new QPixmap has undefined content, so it is cleared before the antialiased edge of the disc
  // blends into it.
  px.fill(Qt::transparent);
  QPainter g(&px);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(Qt::NoPen);
  g.setBrush(fond);
  g.drawEllipse(QRectF(0, 0, 44, 44));
  QPen trait(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  g.setPen(trait);
  g.setBrush(Qt::NoBrush);
  switch (icone) {
    case Icone::argent:
      g.drawRoundedRect(QRectF(10, 15, 24, 14), 2, 2);
      g.drawEllipse(QRectF(18.5, 18.5, 7, 7));
      break;
    case Icone::tendance:
      g.drawPolyline(QPolygonF{{QPointF(11, 29), QPointF(18, 22), QPointF(23, 26), QPointF(33, 15)}});
      g.drawPolyline(QPolygonF{{QPointF(27, 15), QPointF(33, 15), QPointF(33, 21)}});
      break;
    case Icone::groupe:
      g.drawEllipse(QRectF(13, 13, 7, 7));
      g.drawEllipse(QRectF(24, 13, 7, 7));
      // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: 180
      // * 16 is a half turn, which draws only the upper half of each ellipse, as shoulders.
      g.drawArc(QRectF(10, 22, 13, 12), 0, 180 * 16);
      g.drawArc(QRectF(21, 22, 13, 12), 0, 180 * 16);
      break;
    case Icone::banque:
      g.drawPolyline(QPolygonF{{QPointF(11, 19), QPointF(22, 12), QPointF(33, 19), QPointF(11, 19)}});
      for (qreal x : {15.0, 22.0, 29.0}) g.drawLine(QPointF(x, 21), QPointF(x, 29));
      g.drawLine(QPointF(11, 31), QPointF(33, 31));
      break;
    case Icone::carte:
      g.drawRoundedRect(QRectF(10, 14, 24, 16), 2.5, 2.5);
      g.drawLine(QPointF(10, 19), QPointF(34, 19));
      g.drawLine(QPointF(14, 25), QPointF(20, 25));
      break;
  }
  return px;
}

// A list whose stored value is outside the offered ones shows it as an extra entry.
QComboBox* liste(const QString& nom, const QStringList& valeurs, const QString& choisie, QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setObjectName(nom);
  c->addItems(valeurs);
  if (!choisie.isEmpty() && !valeurs.contains(choisie)) c->addItem(choisie);
  c->setPlaceholderText(QStringLiteral("Choisir..."));
  // Filling an empty combo selects its first entry, so -1 has to be set for an absent value;
  // otherwise a product without a category would look, and be saved, as the first one offered. For
  // other values findText succeeds, because a missing one was added above.
  c->setCurrentIndex(choisie.isEmpty() ? -1 : c->findText(choisie));
  return c;
}
}  // namespace
}  // namespace cooperativeProduitsScreen

// ---- screen ----

ProduitsCoopScreen::ProduitsCoopScreen(const DescripteurProduits& d, QWidget* parent)
    : QWidget(parent), _d(d) {
  auto* racine = disposition::colonne(this, {}, 0);
  QMenu* menu = nullptr;
  // The co-operative's own home, not the shop's dashboard.
  racine->addWidget(cadreRegistre::barre(this, QStringLiteral("Rechercher un produit..."), &_champRecherche,
                                         &menu, QStringLiteral("DashboardPage")));
  cadreRegistre::echanges(
      menu, QStringLiteral("Produits"), this,
      [this] { lancerTache(recevoir(), cooperativeProduitsScreen::kContexte); },
      [this] { lancerTache(envoyer(), cooperativeProduitsScreen::kContexte); });
  // barre sets _champRecherche through the pointer passed to it, so this connection has to come
  // after that call. Each change of the text runs a new query.
  connect(_champRecherche, &QLineEdit::textChanged, this, [this](const QString& t) {
    _recherche = t;
    refreshProduits();
  });

  _liste = cadreRegistre::liste(this, QStringLiteral("Aucun produit trouvé"), QStringLiteral("aucunProduit"));
  racine->addWidget(_liste.pile, 1);

  // The ring and the add button float over the list: they are not added to the layout here, and
  // resizeEvent places them by hand.
  _anneau = new Anneau(36, this);
  _anneau->setObjectName(QStringLiteral("occupe"));
  _anneau->setCouleur(theme::kBleuMarque);
  _anneau->hide();
  _ajouter = creerBoutonAjouter(this, _d.titreAjout);
  connect(_ajouter, &QPushButton::clicked, this, &ProduitsCoopScreen::showAddDialog);

  // Runs once the list and the button exist, since dessiner uses both.
  refreshProduits();
  // The callback goes through refreshProduits, so a reload keeps the current search text.
  suiviReception::suivre(this, {QString::fromLatin1(_d.table)}, [this] { refreshProduits(); });
}

ProduitsCoopScreen::~ProduitsCoopScreen() = default;

ProduitEpargneScreen::ProduitEpargneScreen(QWidget* parent)
    : ProduitsCoopScreen(produitsCooperative::epargne(), parent) {
  setObjectName(QStringLiteral("ProduitEpargneScreen"));
}

ProduitCreditScreen::ProduitCreditScreen(QWidget* parent)
    : ProduitsCoopScreen(produitsCooperative::credit(), parent) {
  setObjectName(QStringLiteral("ProduitCreditScreen"));
}

// Places what floats outside the layout. The ring is centred from its size hint: a hint 36 wide in
// a screen of 800 gives x = 382. It is raised so that the list does not cover it.
void ProduitsCoopScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  cadreRegistre::placerAjouter(_ajouter, this);
  const QSize t = _anneau->sizeHint();
  _anneau->setGeometry((width() - t.width()) / 2, (height() - t.height()) / 2, t.width(), t.height());
  _anneau->raise();
}

// Exchanges can overlap, so they are counted rather than flagged: a send and a receive make 2, the
// first to end leaves 1 and the ring stays, and the second hides it. The floor at zero keeps an
// extra -1 from swallowing a later +1.
void ProduitsCoopScreen::setOccupe(int delta) {
  _occupe = std::max(0, _occupe + delta);
  _anneau->setVisible(_occupe > 0);
  if (_occupe > 0) _anneau->raise();
}

// The assignment takes place only if the query returns, so after a failure _lignes keeps its
// former rows and the list is redrawn from them. The exception stops here, which lets signal
// handlers call this freely.
void ProduitsCoopScreen::refreshProduits() {
  try {
    _lignes = produitsCooperative::refreshProduits(_d, _recherche);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Liste des produits non rechargée : ") + texteErreur(e);
  }
  dessiner();
}

void ProduitsCoopScreen::dessiner() {
  // The busy ring floats over the list instead of taking its place.
  cadreRegistre::remplir(
      _liste, _lignes, [this](const Row& l) { return carte(l); }, false);
  // The button overlaps the list, so it is put back on top after the cards are rebuilt.
  _ajouter->raise();
}

// Builds one card: badge, name with subtitle lines, then the category tag for savings or the
// penalty and repayment mode for credit. The card is created without a parent and handed to the
// caller, and its object name carries the row's id.
QWidget* ProduitsCoopScreen::carte(const Row& l) {
  auto* c = new CarteGlissante;
  c->setObjectName(QStringLiteral("carte") + enTexte::champ(l, "id"));
  const QString categorie = enTexte::champ(l, "categorie");
  const QColor couleur(_d.epargne ? produitsCooperative::getCategoryColor(categorie)
                                  : QStringLiteral("#1A73E8"));
  if (_d.epargne) {
    // The border is the category colour made translucent. The name must be written as HexArgb,
    // because the plain form drops the alpha: 110 is 6e, so #ff0000 becomes #6eff0000.
    QColor bord = couleur;
    bord.setAlpha(110);
    c->setStyleSheet(QStringLiteral("CarteGlissante[role=\"carte\"] { border: 1px solid %1; }")
                         .arg(bord.name(QColor::HexArgb)));
  }
  auto* lc = disposition::ligne(c, {12, 10, 12, 10}, 12);
  auto* badge = new QLabel(c);
  badge->setPixmap(cooperativeProduitsScreen::badge(
      couleur, _d.epargne ? cooperativeProduitsScreen::iconeCategorie(categorie)
                          : cooperativeProduitsScreen::Icone::carte));
  lc->addWidget(badge, 0, Qt::AlignTop);
  auto* textes = disposition::colonne(2);
  auto* titre = libelle::simple(enTexte::champ(l, "produit"), c);
  titre->setObjectName(QStringLiteral("nomProduit"));
  police::gras(titre);
  textes->addWidget(titre);
  // A credit rate that gives no number is passed to formatPourcent as 0, so the line is still
  // shown; the penalty further down follows the same rule.
  const QStringList sous =
      _d.epargne ? produitsCooperative::buildProductSubtitle(l)
                 : QStringList{enTexte::champ(l, "iu"),
                               QStringLiteral("Taux: ") +
                                   montants::formatPourcent(
                                       lecteurNombre::valeur(l.value(QStringLiteral("taux"))).value_or(0))};
  // With no subtitle lines the label is not created, so no blank line is left under the name.
  if (!sous.isEmpty()) {
    auto* s = libelle::simple(sous.join(QLatin1Char('\n')), c, "discret");
    s->setObjectName(QStringLiteral("sousTitre"));
    textes->addWidget(s);
  }
  lc->addLayout(textes, 1);
  if (_d.epargne) {
    auto* tag = libelle::simple(categorie, c);
    tag->setObjectName(QStringLiteral("tagCategorie"));
    // The tag's background is its own text colour at alpha 40 of 255, a pale tint that follows the
    // category.
    QColor pale = couleur;
    pale.setAlpha(40);
    tag->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 3px 8px; "
                       "font-weight: bold; }")
            .arg(couleur.name(), pale.name(QColor::HexArgb)));
    lc->addWidget(tag, 0, Qt::AlignVCenter);
  } else {
    auto* droite = libelle::simple(
        QStringLiteral("Pénalité: ") +
            montants::formatPourcent(
                lecteurNombre::valeur(l.value(QStringLiteral("pourcentage_penalite"))).value_or(0)) +
            QLatin1Char('\n') + enTexte::champ(l, "mode_remboursement"),
        c, "discret");
    droite->setObjectName(QStringLiteral("penalite"));
    droite->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lc->addWidget(droite);
  }
  // The row is captured by value, so the dialog opens on the card's own copy even after a reload
  // has replaced _lignes.
  connect(c, &CarteGlissante::modifier, this, [this, l] { showEditDialog(l); });
  const qint64 id = l.value(QStringLiteral("id")).toLongLong();
  const QString nom = enTexte::champ(l, "produit");
  // The id and the name are copied as well: the coroutine can still be waiting for the
  // confirmation when a redraw removes the card.
  connect(c, &CarteGlissante::supprimer, this,
          [this, id, nom] { lancerTache(showDeleteDialog(id, nom), cooperativeProduitsScreen::kContexte); });
  return c;
}

// ---- dialogs ----

QDialog* ProduitsCoopScreen::dialogue(const QString& nom, const QString& titre, const QString& bouton,
                                      const Row& l) {
  // Builds both forms: an empty row means an add, any other row fills the fields for an edit. A
  // field's object name is its column name, and the block around it is named bloc_ plus that
  // column. enregistrer, montrer and the emptying below find widgets by these names, so renaming
  // one breaks saving or hiding. The caller opens the dialog.
  auto* d = new QDialog(window());
  d->setObjectName(nom);
  // The dialog deletes itself once closed, which is why a pointer to it kept across a wait must be
  // a QPointer.
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setModal(true);
  d->setWindowTitle(titre);
  auto* ld = new QVBoxLayout(d);
  ld->addWidget(libelle::simple(titre, d, "titre"));
  const bool ajout = l.isEmpty();
  const auto champ = [&](const QString& libelle, const QString& objet, const QString& valeur, bool nombre) {
    auto* bloc = new QWidget(d);
    bloc->setObjectName(QStringLiteral("bloc_") + objet);
    auto* lb = disposition::colonne(bloc, {}, 2);
    lb->addWidget(libelle::simple(libelle, bloc));
    auto* e = new QLineEdit(valeur, bloc);
    e->setObjectName(objet);
    e->setAccessibleName(libelle);
    if (nombre) e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    lb->addWidget(e);
    ld->addWidget(bloc);
    return bloc;
  };
  // Numeric fields start blank in an add; an edit shows the stored value as text.
  const auto reel = [&](const char* col) {
    return ajout ? QString() : enTexte::reel(l.value(QString::fromLatin1(col)), QStringLiteral("0.0"));
  };
  champ(ajout && _d.epargne ? QStringLiteral("Nom du Produit ou libellé") : QStringLiteral("Nom du Produit"),
        QStringLiteral("produit"), enTexte::champ(l, "produit"), false);
  auto* blocCat = new QWidget(d);
  auto* lcat = disposition::colonne(blocCat, {}, 2);
  lcat->addWidget(libelle::simple(QStringLiteral("Catégorie"), blocCat));
  QComboBox* categorie = cooperativeProduitsScreen::liste(QStringLiteral("categorie"), _d.categories,
                                                          enTexte::champ(l, "categorie"), blocCat);
  lcat->addWidget(categorie);
  ld->addWidget(blocCat);
  const auto liste = [&](const QString& valeur) {
    auto* bloc = new QWidget(d);
    const QString col = QString::fromLatin1(_d.colonneListe);
    bloc->setObjectName(QStringLiteral("bloc_") + col);
    auto* lb = disposition::colonne(bloc, {}, 2);
    lb->addWidget(libelle::simple(_d.libelleListe, bloc));
    lb->addWidget(cooperativeProduitsScreen::liste(col, _d.valeursListe, valeur, bloc));
    return bloc;
  };
  if (_d.epargne) {
    champ(QStringLiteral("Montant de cotisation"), QStringLiteral("montant_cotisation"),
          reel("montant_cotisation"), true);
    champ(QStringLiteral("Devise"), QStringLiteral("devise"), enTexte::champ(l, "devise"), false);
    champ(QStringLiteral("Pourcentage DAT (%)"), QStringLiteral("pourcentage_dat"), reel("pourcentage_dat"),
          true);
    champ(QStringLiteral("Pourcentage Retrait (%)"), QStringLiteral("pourcentage_retrait"),
          reel("pourcentage_retrait"), true);
    ld->addWidget(liste(enTexte::champ(l, "frequence_interet")));
    // Shows or hides whole blocks, label included, then fits the dialog to what remains. The five
    // blocks must already exist, so the first call comes after the last of them is added.
    const auto montrer = [d](const QString& cat) {
      const QStringList vus = produitsCooperative::champsCategorie(cat);
      for (const char* c :
           {"montant_cotisation", "devise", "pourcentage_dat", "pourcentage_retrait", "frequence_interet"})
        d->findChild<QWidget*>(QStringLiteral("bloc_") + QLatin1String(c))
            ->setVisible(vus.contains(QLatin1String(c)));
      d->adjustSize();
    };
    montrer(categorie->currentText());
    // activated fires on the user's choice and not on setCurrentIndex, so opening a stored product
    // empties nothing. It also fires when the same category is picked again.
    connect(categorie, &QComboBox::activated, d, [d, categorie, montrer] {
      const QString cat = categorie->currentText();
      // Hiding a field does not take it out of the save, since enregistrer reads hidden widgets
      // too; a text left behind would still reach valider. A name may belong to a line edit or to
      // a combo, so both types are tried.
      for (const QString& c : produitsCooperative::champsVidesPour(cat)) {
        if (auto* e = d->findChild<QLineEdit*>(c)) e->clear();
        if (auto* e = d->findChild<QComboBox*>(c)) e->setCurrentIndex(-1);
      }
      montrer(cat);
    });
  } else {
    champ(QStringLiteral("Taux d'intérêt (%)"), QStringLiteral("taux"), reel("taux"), true);
    champ(QStringLiteral("Pourcentage Pénalité (%)"), QStringLiteral("pourcentage_penalite"),
          reel("pourcentage_penalite"), true);
    ld->addWidget(liste(enTexte::champ(l, "mode_remboursement")));
  }
  ld->addStretch(1);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  auto* valider = bouton::simple(bouton, d, "succes", QStringLiteral("valider"));
  boutons->addWidget(annuler);
  boutons->addWidget(valider);
  ld->addLayout(boutons);
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QPointer<QDialog> pd(d);
  // -1 marks an add for enregistrer, which tests id < 0; a stored id must therefore not be
  // negative.
  const qint64 id = ajout ? -1 : l.value(QStringLiteral("id")).toLongLong();
  // The dialog belongs to the window, not to the screen. With the screen as context, the
  // connection ends if the screen is destroyed first.
  connect(valider, &QPushButton::clicked, this,
          [this, pd, id] { lancerTache(enregistrer(pd, id), cooperativeProduitsScreen::kContexte); });
  d->setMinimumWidth(380);
  return d;
}

void ProduitsCoopScreen::showAddDialog() {
  dialogue(QStringLiteral("dialogueAjout"), _d.titreAjout, QStringLiteral("Enregistrer"), {})->open();
}

void ProduitsCoopScreen::showEditDialog(const Row& ligne) {
  dialogue(QStringLiteral("dialogueModif"), QStringLiteral("Modifier : ") + enTexte::champ(ligne, "produit"),
           QStringLiteral("Modifier"), ligne)
      ->open();
}

// Reads the form, has it checked, writes the product and closes the dialog. A refusal by valider
// or an exception returns early and leaves the dialog open with its texts, so the user can correct
// them.
QCoro::Task<> ProduitsCoopScreen::enregistrer(QPointer<QDialog> d, qint64 id) {
  if (!d) co_return;
  QPointer<ProduitsCoopScreen> self(this);
  Row saisie;
  // Object names become the column keys. Unnamed edits and Qt's internal ones, whose names begin
  // with qt_, are not columns and are skipped.
  for (QLineEdit* e : d->findChildren<QLineEdit*>())
    if (!e->objectName().isEmpty() && !e->objectName().startsWith(QLatin1String("qt_")))
      saisie.insert(e->objectName(), e->text());
  for (QComboBox* c : d->findChildren<QComboBox*>())
    saisie.insert(c->objectName(), c->currentIndex() < 0 ? QString() : c->currentText());
  const auto v = produitsCooperative::valider(_d, saisie);
  if (const QString* refus = std::get_if<QString>(&v)) {
    Avis::toast(*refus);
    co_return;
  }
  // This refers into v, which lives in the coroutine frame, so it stays valid across the wait
  // below.
  const Row& valeurs = std::get<Row>(v);
  try {
    if (id < 0) {
      const QString iu = produitsCooperative::addProduit(_d, valeurs, _lignes);
      if (iu.isEmpty()) {
        Avis::toast(QStringLiteral("Ce produit existe déjà !"));
      } else {
        // The new row is shown before the network is waited for. envoyer catches its own failures,
        // so a send that fails still lets the dialog close.
        refreshProduits();
        // The dialog stays open until its product's send has ended.
        co_await envoyer(iu);
      }
    } else {
      produitsCooperative::updateProduit(_d, id, valeurs);
      if (self) {
        refreshProduits();
        // The send is started without being awaited, so an edit closes its dialog at once. Called
        // without an iu, it posts the branch's rows rather than a single one.
        lancerTache(envoyer(), cooperativeProduitsScreen::kContexte);
      }
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << texteErreur(e);
    co_return;
  }
  // The user may have closed the dialog during the send, leaving d null. A duplicate name also
  // reaches this line: its toast is shown and the dialog closes.
  if (d) d->accept();
}

QCoro::Task<> ProduitsCoopScreen::showDeleteDialog(qint64 id, QString nom) {
  QPointer<ProduitsCoopScreen> self(this);
  const bool oui = co_await feuillesClients::confirmer(
      this, QStringLiteral("confirmationSuppression"), QStringLiteral("Confirmer la suppression"),
      QStringLiteral("Êtes-vous sûr de vouloir supprimer le produit \"") + nom + QStringLiteral("\" ?"),
      QStringLiteral("Annuler"), QStringLiteral("Supprimer"), "danger");
  // The screen can disappear while the question is open, so self is tested before _d or any other
  // member is read.
  if (!oui || !self) co_return;
  try {
    // A false result is the refusal by role: nothing was deleted, so there is neither a reload nor
    // a send.
    if (!produitsCooperative::deleteProduit(_d, id)) {
      Avis::info(
          QStringLiteral("Vous n'êtes pas autorisé à supprimer, seul un utilisateur avec le rôle Admin peut "
                         "supprimer."),
          cooperativeProduitsScreen::kDuree);
      co_return;
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << texteErreur(e);
    co_return;
  }
  refreshProduits();
  lancerTache(envoyer(), cooperativeProduitsScreen::kContexte);
}

// The counter goes up before the wait and comes down after it, on success and on a caught failure
// alike, so each call undoes its own step. iu is taken by value because the frame has to keep it
// while suspended.
QCoro::Task<> ProduitsCoopScreen::envoyer(QString iu) {
  QPointer<ProduitsCoopScreen> self(this);
  setOccupe(1);
  try {
    co_await produitsCooperative::envoiProduits(_d, iu);
    if (self) Avis::info(_d.echange.succesEnvoi, cooperativeProduitsScreen::kDuree);
  } catch (const std::exception& e) {
    // A failed send is only logged: the local change stands, the next change sends again.
    qWarning().noquote() << QStringLiteral("Erreur synchronisation produits: ") + texteErreur(e);
  }
  if (self) setOccupe(-1);
}

// There is no try here: recevoirProduits reports failure through its result, and the final
// setOccupe(-1) relies on that. If the screen is gone its counter went with it. The message is
// shown either way, but the list is reloaded only when rows were merged.
QCoro::Task<> ProduitsCoopScreen::recevoir() {
  QPointer<ProduitsCoopScreen> self(this);
  setOccupe(1);
  const produitsCooperative::ResultatRecuperation r = co_await produitsCooperative::recevoirProduits(_d);
  if (!self) co_return;
  if (r.succes) refreshProduits();
  Avis::info(r.message, cooperativeProduitsScreen::kDuree);
  setOccupe(-1);
}
