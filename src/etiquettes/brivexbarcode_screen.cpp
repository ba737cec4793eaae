/*
 * Runs the barcode tool's main screen: a searchable list of product cards and a profile form, both
 * backed by BrivexBareCodeService. The constructor builds a waiting page and the two tabs, then
 * _charger fills them and turns the stack to the tabs. _cartes holds the list as last read;
 * _rafraichirListe reads it again with the current search text and afficherCartes redraws it, so a
 * change to the products is followed by a refresh. Clicks start coroutines through lancerTache,
 * and code that needs the screen after a wait first tests a QPointer to it. The ⋮ menu leads by
 * text key to online sync, import and the two exports.
 */
#include "etiquettes/brivexbarcode_screen.h"

#include <qcoro/qcorosignal.h>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "core/chemins.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/taches.h"
#include "etiquettes/brivexbarcode_echange.h"
#include "etiquettes/brivexbarcode_etiquette.h"
#include "etiquettes/brivexbarcode_service.h"
#include "impression/codes_barres_pdf.h"
#include "tableur/export_excel_ecran.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/champ_telephone_whatsapp.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/surface.h"

namespace {
// Toast backgrounds by outcome: green for success, orange for input or a state the user must
// correct, red for a caught exception. Navy is what _dire uses when no colour is given.
const QColor kVertBrx(0x1B, 0x5E, 0x20);
const QColor kOrangeBrx(0xE6, 0x51, 0x00);
const QColor kRougeBrx(0xC6, 0x28, 0x28);
const QColor kMarineBrx(0x00, 0x20, 0x60);
// The position here is also the combo box index, and position 0 is the fallback for a currency
// that is not listed, so USD has to stay first.
const QStringList kDevisesBrx{QStringLiteral("USD"), QStringLiteral("FC"), QStringLiteral("EUR")};

// The label doubles as placeholder, accessible name and tooltip: the placeholder disappears once
// the field holds text, and the tooltip then still tells what the field is.
QLineEdit* saisieBrx(const char* nom, const QString& libelle, const QString& valeur, QWidget* parent) {
  auto* e = new QLineEdit(valeur, parent);
  e->setObjectName(QString::fromLatin1(nom));
  e->setPlaceholderText(libelle);
  e->setAccessibleName(libelle);
  e->setToolTip(libelle);
  return e;
}

// The price as a plain number ("1 500" keeps as 1500), read back by every label and export; none
// when left empty.
QString prixStockeBrx(const QString& saisi) {
  // Text that cannot be read as a number gives the same empty string as an empty field.
  const std::optional<double> v = lecteurNombre::lire(saisi);
  return v ? enTexte::lisible(QVariant(*v)) : QString();
}

// An empty currency counts as USD. An unlisted one makes indexOf return -1, which max lifts to 0,
// so it shows USD as well; "EUR" gives index 2.
QComboBox* devisesBrx(const QString& devise, QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QStringLiteral("devise"));
  c->setAccessibleName(QStringLiteral("Devise"));
  c->addItems(kDevisesBrx);
  c->setCurrentIndex(
      std::max(0, int(kDevisesBrx.indexOf(devise.isEmpty() ? QStringLiteral("USD") : devise))));
  // Focus comes by Tab or click, not by the mouse wheel as under a combo box's default policy.
  c->setFocusPolicy(Qt::StrongFocus);
  return c;
}

// The code drawn small on a card, without its digits.
QPixmap apercuCodeBrx(const QString& code, bool qr) {
  // A new pixmap has undefined content, so the white fill is needed as background and as the blank
  // preview. The QR square of 44 is centred in the width of 76, (76 - 44) / 2 = 16, while bars
  // keep a margin of 2 on every side: 72 by 40.
  QPixmap pm(76, 44);
  pm.fill(Qt::white);
  try {
    // Encoding comes before the painter opens, so a code that cannot be encoded throws while the
    // pixmap is still plain white.
    const DessinCode d = qr ? encoderCode(SymboleCode::qr, code) : encoderCode(SymboleCode::code128, code);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    dessinerCodePdf(p, d, qr ? QRectF(16, 0, 44, 44) : QRectF(2, 2, 72, 40), qr);
  } catch (const std::exception&) {
    // An unprintable code keeps a blank preview; the label designer says why.
  }
  return pm;
}

// Gives true when the `oui` button was pressed; the other button, Escape or closing the window
// gives false. The texts are taken by value because the coroutine outlives the expression that
// called it. `parent` is used before the wait and not after it, so callers must test their own
// screen once this returns.
QCoro::Task<bool> confirmerBrx(QWidget* parent, QString nom, QString titre, QString texte, QString non,
                               QString oui, bool rouge) {
  QPointer<QDialog> d = new QDialog(parent->window());
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  auto* l = new QVBoxLayout(d);
  auto* t = libelle::enveloppe(titre, d, "titre");
  l->addWidget(t);
  l->addWidget(libelle::enveloppe(texte, d));
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* bNon = bouton::simple(non, d, {}, QStringLiteral("non"));
  auto* bOui = bouton::simple(oui, d, rouge ? "danger" : "primaire", QStringLiteral("oui"));
  QObject::connect(bNon, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(bOui, &QPushButton::clicked, d, &QDialog::accept);
  boutons->addWidget(bNon);
  boutons->addWidget(bOui);
  l->addLayout(boutons);
  // open() is modal to the window but returns at once, unlike exec(), so no nested event loop
  // runs; the coroutine sleeps until `finished` brings the result code.
  d->open();
  const int r = co_await qCoro(d.data(), &QDialog::finished);
  // The parent window may have destroyed the dialog in the meantime, hence the test. deleteLater
  // waits for the event loop, because the dialog may still be in the middle of emitting
  // `finished`.
  if (d) d->deleteLater();
  co_return r == QDialog::Accepted;
}
}  // namespace

BrivexBareCodeScreen::BrivexBareCodeScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("BrivexBareCodeScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  // barreTitre hands back the layout for the bar's right side through this pointer. It starts null
  // and is tested before the ⋮ button is placed.
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("BrivexBareCode"), &droite));
  auto* plus = bouton::outil(QStringLiteral("⋮"), QStringLiteral("Plus"), this, QStringLiteral("plus"));
  plus->setAccessibleName(QStringLiteral("Plus"));
  plus->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(plus);
  menu->setObjectName(QStringLiteral("menuPlus"));
  // `valeur` serves twice: as the action's object name and as the key _menu compares. A key
  // changed here and not there leaves an entry that does nothing when clicked.
  const struct {
    const char* titre;
    const char* sousTitre;
    const char* valeur;
  } entrees[] = {{"Exporter en Excel", "La liste complète, retravaillable", "excel"},
                 {"Exporter en PDF", "La liste à imprimer ou à envoyer", "pdf"},
                 {"Importer depuis Excel", "Fichier .xlsx ou .csv", "importer"},
                 {"Récupérer mes produits", "Depuis la sauvegarde en ligne", "recuperer"},
                 {"Sauvegarder en ligne", "Envoyer les fiches au serveur", "envoyer"}};
  for (const auto& e : entrees) {
    QAction* a = menu->addAction(QString::fromUtf8(e.titre));
    a->setObjectName(QString::fromLatin1(e.valeur));
    a->setToolTip(QString::fromUtf8(e.sousTitre));
    // The key is copied into the lambda as a QString of its own, since the click comes long after
    // this loop and the local array are gone.
    connect(a, &QAction::triggered, this, [this, v = QString::fromLatin1(e.valeur)] {
      lancerTache(_menu(v), QStringLiteral("BrivexBareCode"));
    });
  }
  plus->setMenu(menu);
  if (droite) droite->addWidget(plus);

  _pile = new QStackedWidget(this);
  auto* attente = new QProgressBar(_pile);
  attente->setObjectName(QStringLiteral("chargement"));
  // A range of 0 to 0 turns the bar into a busy indicator without a percentage.
  attente->setRange(0, 0);
  attente->setMaximumWidth(200);
  auto* pageAttente = new QWidget(_pile);
  auto* va = new QVBoxLayout(pageAttente);
  va->addStretch();
  va->addWidget(attente, 0, Qt::AlignCenter);
  va->addStretch();
  // Added first, so it is page 0 and the one shown at the start; the tabs become page 1, the index
  // _charger switches to.
  _pile->addWidget(pageAttente);
  _onglets = new QTabWidget(_pile);
  _onglets->setObjectName(QStringLiteral("onglets"));
  _onglets->addTab(_vueProduits(), QStringLiteral("Produits"));
  _onglets->addTab(_vueProfil(), QStringLiteral("Profil"));
  _pile->addWidget(_onglets);
  racine->addWidget(_pile, 1);
  // Must stay last: _charger reads _recherche and writes to the profile fields, which the two _vue
  // calls create, and it switches the finished _pile.
  lancerTache(_charger(), QStringLiteral("BrivexBareCode"));
}

BrivexBareCodeScreen::~BrivexBareCodeScreen() = default;

// Built without a parent, because addTab takes ownership. _liste is the layout inside the scroll
// area; it stays in place while afficherCartes replaces its content.
QWidget* BrivexBareCodeScreen::_vueProduits() {
  auto* w = new QWidget;
  auto* v = disposition::colonne(w, {16, 12, 16, 12});
  _recherche = saisieBrx("recherche", QStringLiteral("Rechercher un produit, un code, une catégorie"), {}, w);
  _recherche->setClearButtonEnabled(true);
  // textChanged fires at each keystroke and also for the clear button, so emptying the box brings
  // the full list back without further code.
  connect(_recherche, &QLineEdit::textChanged, this, [this] { _rafraichirListe(); });
  v->addWidget(_recherche);
  auto* defile = defilement::zone(w);
  auto* contenu = surface::fond(nullptr, "transparent");
  _liste = disposition::colonne(contenu, {0, 8, 0, 72}, 8);
  defile->setWidget(contenu);
  v->addWidget(defile, 1);
  _nouveau = bouton::simple(QStringLiteral("+  Nouveau produit"), w, "primaire",
                            QStringLiteral("nouveauProduit"), 44);
  connect(_nouveau, &QPushButton::clicked, this,
          [this] { lancerTache(_formulaire(), QStringLiteral("BrivexBareCode")); });
  v->addWidget(_nouveau, 0, Qt::AlignRight);
  return w;
}

// Lays out the form with empty fields and USD selected; _charger puts in the stored values later
// and adds the WhatsApp field, which is absent until then.
QWidget* BrivexBareCodeScreen::_vueProfil() {
  auto* defile = defilement::zone(nullptr);
  auto* w = new QWidget;
  _profil = disposition::colonne(w, {20, 16, 20, 16}, 10);
  _profil->addWidget(libelle::enveloppe(QStringLiteral("Votre entreprise"), w, "titre"));
  _profil->addWidget(libelle::enveloppe(
      QStringLiteral("Ces informations apparaissent sur vos étiquettes. L'adresse e-mail ou "
                     "le numéro WhatsApp vous permet de retrouver vos fiches sur un autre "
                     "appareil."),
      w, "petit"));
  _entreprise = saisieBrx("entreprise", QStringLiteral("Nom de l'entreprise"), {}, w);
  _email = saisieBrx("email", QStringLiteral("Adresse e-mail (facultatif)"), {}, w);
  _profil->addWidget(_entreprise);
  _profil->addWidget(_email);
  _profil->addWidget(libelle::enveloppe(QStringLiteral("Devise des prix"), w, "petit"));
  _devise = devisesBrx(QStringLiteral("USD"), w);
  _profil->addWidget(_devise);
  _enregistrer =
      bouton::simple(QStringLiteral("Enregistrer"), w, "primaire", QStringLiteral("enregistrerProfil"), 44);
  connect(_enregistrer, &QPushButton::clicked, this,
          [this] { lancerTache(_enregistrerProfil(), QStringLiteral("BrivexBareCode")); });
  _profil->addWidget(_enregistrer);
  _profil->addStretch();
  defile->setWidget(w);
  return defile;
}

// Both reads from the service come before the first setText, so a failed read leaves the profile
// fields as they were built. The tabs are shown after a failure too, with an empty list and a
// toast, rather than leaving the user on the waiting page.
QCoro::Task<> BrivexBareCodeScreen::_charger() {
  QPointer<BrivexBareCodeScreen> self(this);
  auto& svc = BrivexBareCodeService::instance();
  try {
    const Row p = svc.profil();
    _cartes = svc.produits(_recherche->text());
    _entreprise->setText(enTexte::champ(p, "entreprise"));
    _email->setText(enTexte::champ(p, "email"));
    _whatsapp = enTexte::champ(p, "whatsapp");
    const QString devise = enTexte::champ(p, "devise");
    _devise->setCurrentIndex(
        std::max(0, int(kDevisesBrx.indexOf(devise.isEmpty() ? QStringLiteral("USD") : devise))));
  } catch (const std::exception& e) {
    // With no cards, the afficherCartes call below draws the empty-list panel.
    _cartes.clear();
    _dire(QStringLiteral("Erreur : ") + texteErreur(e), kRougeBrx);
  }
  // The number is read once by the field: it is built when the profile is known.
  _champWhatsapp = new ChampTelephoneWhatsapp(QStringLiteral("Numéro WhatsApp (facultatif)"),
                                              _entreprise->parentWidget(), true, _whatsapp);
  // From here on the field reports through its `change` signal, which keeps _whatsapp and
  // _whatsappValide current; _enregistrerProfil reads those two members, not the field.
  _champWhatsapp->setObjectName(QStringLiteral("whatsapp"));
  connect(_champWhatsapp, &ChampTelephoneWhatsapp::change, this,
          [this](const QString& numero, const QString&, const QString&, bool valide) {
            _whatsapp = numero;
            // The number is optional, so an empty one counts as valid whatever the field says;
            // otherwise clearing it would block saving the profile.
            _whatsappValide = valide || numero.isEmpty();
          });
  // The place is computed from the e-mail field's own position, so rows added above it do not move
  // the WhatsApp field away from it.
  _profil->insertWidget(_profil->indexOf(_email) + 1, _champWhatsapp);
  afficherCartes();
  _loading = false;
  _pile->setCurrentIndex(1);
  clavier::premierFocus(this, _recherche);
  try {
    // Cards not sent yet go out once the tabs are visible, so a slow network does not hold back
    // the screen. _envoyer makes the same call but reports the result; here a failure stays silent
    // because the user asked for nothing.
    co_await svc.pousser();
  } catch (...) {
    // Left unsent for the next push.
  }
  Q_UNUSED(self);
}

// If the read throws, the method returns before redrawing, so the previous _cartes and the cards
// already drawn stay on screen under the error toast.
void BrivexBareCodeScreen::_rafraichirListe() {
  try {
    _cartes = BrivexBareCodeService::instance().produits(_recherche->text());
  } catch (const std::exception& e) {
    _dire(QStringLiteral("Erreur : ") + texteErreur(e), kRougeBrx);
    return;
  }
  afficherCartes();
}

void BrivexBareCodeScreen::afficherCartes() {
  // takeAt passes ownership of the layout item, hence the delete; its widget is a separate object
  // and goes through deleteLater, since a refresh can follow a click on a button inside one of
  // these cards. The stretch at the end has no widget, which is what the inner test allows for.
  while (QLayoutItem* i = _liste->takeAt(0)) {
    if (QWidget* w = i->widget()) w->deleteLater();
    delete i;
  }
  if (_cartes.isEmpty())
    _liste->addWidget(_listeVide());
  else
    for (const Row& c : _cartes) _liste->addWidget(_carteProduit(c));
  // Pushes a short list to the top. It is a layout item like the cards, so the loop above removes
  // it at the next redraw and stretches do not pile up.
  _liste->addStretch();
}

// Tells an empty catalogue from a search without a match by looking at the search box, not at the
// service. The text is not trimmed, so a single space already counts as a search.
QWidget* BrivexBareCodeScreen::_listeVide() {
  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("listeVide"));
  auto* v = new QVBoxLayout(w);
  auto* icone = libelle::enveloppe(QStringLiteral("▦"), w);
  QFont f = icone->font();
  f.setPixelSize(64);
  icone->setFont(f);
  icone->setAlignment(Qt::AlignCenter);
  v->addWidget(icone);
  const bool cherche = !_recherche->text().isEmpty();
  auto* titre = libelle::enveloppe(cherche ? QStringLiteral("Aucun résultat pour cette recherche")
                                           : QStringLiteral("Aucun produit pour l'instant"),
                                   w, "sous-titre");
  titre->setObjectName(QStringLiteral("videTitre"));
  titre->setAlignment(Qt::AlignCenter);
  v->addWidget(titre);
  auto* aide = libelle::enveloppe(
      cherche ? QStringLiteral("Essayez un autre mot.")
              : QStringLiteral("Ajoutez un produit : donnez son nom et son prix, laissez le code se "
                               "générer, puis imprimez l'étiquette."),
      w, "petit");
  aide->setAlignment(Qt::AlignCenter);
  v->addWidget(aide);
  return w;
}

QWidget* BrivexBareCodeScreen::_carteProduit(const Row& carte) {
  // The parameter and the namespace are both called `carte`. Before `::` C++ looks up namespaces
  // and types and passes over variables, so this still reaches the namespace; `bouton` further
  // down works the same way.
  auto* w = carte::cadre(nullptr, QStringLiteral("carte_") + enTexte::champ(carte, "id"));
  auto* v = disposition::colonne(w, {12, 10, 12, 8});
  auto* haut = new QHBoxLayout;
  auto* infos = new QVBoxLayout;
  const QString nom = enTexte::champ(carte, "nom");
  auto* titre = libelle::enveloppe(nom.isEmpty() ? QStringLiteral("(sans nom)") : nom, w);
  police::gras(titre);
  infos->addWidget(titre);
  const QString code = enTexte::champ(carte, "code");
  // Only the exact text "qr" means a QR code; an empty or different type is shown as a bar code.
  // _formulaire and _etiquette apply the same test.
  const bool qr = enTexte::champ(carte, "type_code") == QLatin1String("qr");
  auto* ligneCode = new QHBoxLayout;
  ligneCode->addWidget(libelle::enveloppe(qr ? QStringLiteral("▦") : QStringLiteral("║"), w));
  auto* texteCode = libelle::enveloppe(code, w);
  texteCode->setWordWrap(false);
  texteCode->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  ligneCode->addWidget(texteCode, 1);
  auto* copier =
      bouton::outil(QStringLiteral("⧉"), QStringLiteral("Copier le code"), w, QStringLiteral("copier"));
  copier->setAccessibleName(QStringLiteral("Copier le code"));
  connect(copier, &QToolButton::clicked, this, [this, code] {
    QApplication::clipboard()->setText(code);
    _dire(QStringLiteral("Code copié."));
  });
  ligneCode->addWidget(copier);
  infos->addLayout(ligneCode);
  // Shown as stored, without digit groups: "1500" and "FC" read "1500 FC" here, while the label
  // goes through textePrix and prints "1 500 FC".
  const QString prix = enTexte::champ(carte, "prix");
  if (!prix.isEmpty()) {
    auto* p = libelle::enveloppe(prix + QLatin1Char(' ') + enTexte::champ(carte, "devise"), w, "accent");
    p->setObjectName(QStringLiteral("prix"));
    infos->addWidget(p);
  }
  if (!enTexte::champ(carte, "categorie").isEmpty())
    infos->addWidget(libelle::enveloppe(enTexte::champ(carte, "categorie"), w, "petit"));
  haut->addLayout(infos, 1);
  if (!code.isEmpty()) {
    auto* apercu = new QLabel(w);
    apercu->setPixmap(apercuCodeBrx(code, qr));
    haut->addWidget(apercu, 0, Qt::AlignTop);
  }
  v->addLayout(haut);
  auto* trait = new QFrame(w);
  trait->setFrameShape(QFrame::HLine);
  v->addWidget(trait);
  auto* actions = new QHBoxLayout;
  // Creates a button and adds it to the row at once, so the order of the calls is the order on
  // screen, with the stretch between them pushing the delete button to the right.
  const auto bouton = [&](const char* objet, const QString& texte, const char* role) {
    auto* b = bouton::simple(texte, w, role, QString::fromLatin1(objet));
    actions->addWidget(b);
    return b;
  };
  // Each action captures its own copy of the row. _cartes is replaced at every refresh, so a
  // reference into it could dangle by the time of the click.
  connect(bouton("etiquette", QStringLiteral("🏷  Étiquette"), "discret"), &QPushButton::clicked, this,
          [this, carte] { lancerTache(_etiquette(carte), QStringLiteral("BrivexBareCode")); });
  connect(bouton("modifier", QStringLiteral("✎  Modifier"), "discret"), &QPushButton::clicked, this,
          [this, carte] { lancerTache(_formulaire(carte), QStringLiteral("BrivexBareCode")); });
  actions->addStretch();
  QPushButton* suppr = bouton("supprimer", QStringLiteral("🗑"), "danger");
  suppr->setToolTip(QStringLiteral("Supprimer"));
  suppr->setAccessibleName(QStringLiteral("Supprimer"));
  connect(suppr, &QPushButton::clicked, this,
          [this, carte] { lancerTache(_supprimer(carte), QStringLiteral("BrivexBareCode")); });
  v->addLayout(actions);
  return w;
}

// With a product the form edits it, without one it adds a new card. The steps are: build the
// dialog, wait for it, turn its fields into a Row, store that, refresh the list, then offer to
// print the label.
QCoro::Task<> BrivexBareCodeScreen::_formulaire(std::optional<Row> produit) {
  QPointer<BrivexBareCodeScreen> self(this);
  const Row c = produit.value_or(Row{});
  // An edited card keeps its own currency; a new one starts with the profile's. If that is empty
  // too, devisesBrx settles on USD.
  QString devise = enTexte::champ(c, "devise");
  if (devise.isEmpty())
    devise = BrivexBareCodeService::instance().profil().value(QStringLiteral("devise")).toString();
  QPointer<QDialog> d = new QDialog(window());
  d->setObjectName(QStringLiteral("formulaireBrx"));
  d->setWindowTitle(produit ? QStringLiteral("Modifier le produit") : QStringLiteral("Nouveau produit"));
  d->setMinimumWidth(420);
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::enveloppe(d->windowTitle(), d, "titre"));
  auto* nom = saisieBrx("nom", QStringLiteral("Nom du produit *"), enTexte::champ(c, "nom"), d);
  l->addWidget(nom);
  auto* rangPrix = new QHBoxLayout;
  auto* prix = saisieBrx("prix", QStringLiteral("Prix"), enTexte::champ(c, "prix"), d);
  rangPrix->addWidget(prix, 2);
  auto* choixDevise = devisesBrx(devise, d);
  rangPrix->addWidget(choixDevise, 1);
  l->addLayout(rangPrix);
  auto* rangCode = new QHBoxLayout;
  auto* code =
      saisieBrx("code", QStringLiteral("Code (laissez vide pour le générer)"), enTexte::champ(c, "code"), d);
  // Thirteen is the length of an EAN-13. setMaxLength also cuts text already in the field, so a
  // longer stored code is shortened as soon as the form opens.
  code->setMaxLength(13);
  rangCode->addWidget(code, 1);
  auto* generer =
      bouton::outil(QStringLiteral("⟳"), QStringLiteral("Générer un code"), d, QStringLiteral("genererCode"));
  generer->setAccessibleName(QStringLiteral("Générer un code"));
  connect(generer, &QToolButton::clicked, code,
          [code] { code->setText(BrivexBareCodeService::genererEan13()); });
  rangCode->addWidget(generer);
  l->addLayout(rangCode);
  l->addWidget(libelle::enveloppe(QStringLiteral("13 caractères au maximum"), d, "petit"));
  auto* rangType = new QHBoxLayout;
  rangType->addWidget(libelle::enveloppe(QStringLiteral("Type de code :"), d));
  // The group is exclusive by default, so one type stays checked. Its ids carry meaning: 0 is the
  // bar code and 1 the QR, as read by the check on `valider` and by the stored type_code.
  auto* groupe = new QButtonGroup(d);
  for (const auto& [i, t] : {std::pair{0, "Code-barres"}, std::pair{1, "QR"}}) {
    auto* b = bouton::simple(QString::fromUtf8(t), d, "puce", QStringLiteral("type_%1").arg(i));
    b->setCheckable(true);
    groupe->addButton(b, i);
    rangType->addWidget(b);
  }
  groupe->button(enTexte::champ(c, "type_code") == QLatin1String("qr") ? 1 : 0)->setChecked(true);
  rangType->addStretch();
  l->addLayout(rangType);
  auto* plus = new QPushButton(d);
  plus->setObjectName(QStringLiteral("plusDeChamps"));
  plus->setProperty("role", "discret");
  l->addWidget(plus, 0, Qt::AlignLeft);
  auto* options = new QWidget(d);
  auto* vo = disposition::colonne(options, {});
  auto* rangCat = new QHBoxLayout;
  auto* categorie =
      saisieBrx("categorie", QStringLiteral("Catégorie (facultatif)"), enTexte::champ(c, "categorie"), d);
  auto* unite = saisieBrx("unite", QStringLiteral("Unité (facultatif)"), enTexte::champ(c, "unite"), d);
  unite->setPlaceholderText(QStringLiteral("pièce, kg, L…"));
  rangCat->addWidget(categorie);
  rangCat->addWidget(unite);
  vo->addLayout(rangCat);
  auto* reference = saisieBrx("reference", QStringLiteral("Référence interne (facultatif)"),
                              enTexte::champ(c, "reference"), d);
  vo->addWidget(reference);
  auto* description = new QPlainTextEdit(enTexte::champ(c, "description"), d);
  description->setObjectName(QStringLiteral("description"));
  description->setPlaceholderText(QStringLiteral("Description (facultatif)"));
  description->setAccessibleName(QStringLiteral("Description (facultatif)"));
  description->setFixedHeight(description->fontMetrics().lineSpacing() * 2 + 16);
  description->setTabChangesFocus(true);
  vo->addWidget(description);
  l->addWidget(options);
  // The four texts are joined just to ask whether one of them is filled. If so the section opens
  // unfolded, so an edit does not hide data the card already has.
  const bool avecOptions = !(enTexte::champ(c, "categorie") + enTexte::champ(c, "unite") +
                             enTexte::champ(c, "reference") + enTexte::champ(c, "description"))
                                .isEmpty();
  options->setVisible(avecOptions);
  plus->setText(avecOptions ? QStringLiteral("Moins de champs") : QStringLiteral("Voir plus de champs"));
  connect(plus, &QPushButton::clicked, d, [plus, options] {
    options->setVisible(!options->isVisible());
    plus->setText(options->isVisible() ? QStringLiteral("Moins de champs")
                                       : QStringLiteral("Voir plus de champs"));
  });
  auto* valider = bouton::simple(produit ? QStringLiteral("Enregistrer") : QStringLiteral("Ajouter"), d,
                                 "primaire", QStringLiteral("valider"), 44);
  // The checks run in the order name, price, code and stop at the first refusal. accept() is the
  // last step, so the dialog stays open with the user's input until they have passed.
  connect(valider, &QPushButton::clicked, d, [d, nom, prix, code, groupe] {
    if (nom->text().trimmed().isEmpty()) {
      Avis::info(QStringLiteral("Le nom du produit est obligatoire."), 4000, d);
      return;
    }
    // A price the label could not print is refused here, not dropped from the label.
    if (!erreurChamp::lireMontant(prix, QStringLiteral("Prix"))) return;
    // Thirteen digits on a bar code are an EAN-13 that a scanner checks: a wrong last digit would
    // print a label no till reads.
    const QString c = code->text().trimmed();
    // Checks a bar code of exactly thirteen digits; a QR, another length or a code with a letter
    // passes unchecked. For 1234567890123 the first twelve digits give 1+3+5+7+9+1 = 26 plus 3 x
    // (2+4+6+8+0+2) = 66, so 92 and a check digit of 8. The 3 typed is refused and the message
    // names 8.
    if (groupe->checkedId() == 0 && c.size() == 13 &&
        c.count(QRegularExpression(QStringLiteral("\\d"))) == 13 &&
        BrivexBareCodeService::_cleEan13(c.left(12)) != c.at(12)) {
      erreurChamp::montrer(code,
                           QStringLiteral("Code : le chiffre de contrôle de ce code EAN-13 est faux (") +
                               BrivexBareCodeService::_cleEan13(c.left(12)) + QStringLiteral(" attendu)."));
      return;
    }
    erreurChamp::effacer(code);
    d->accept();
  });
  l->addWidget(valider);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  l->addWidget(annuler);
  // A new product starts in the name field, an edit on the submit button. The cast gives both
  // branches of the conditional one pointer type.
  clavier::premierFocus(d, produit ? static_cast<QWidget*>(valider) : nom);
  d->open();
  const int r = co_await qCoro(d.data(), &QDialog::finished);
  // A null dialog means it was destroyed during the wait, and its fields with it, so there is
  // nothing to read.
  if (!d) co_return;
  // Deletion waits for the event loop, so the fields can still be read below. That holds until the
  // next co_await: widget values must be copied into leCode and `carte` before it.
  d->deleteLater();
  if (r != QDialog::Accepted || !self) co_return;

  auto& svc = BrivexBareCodeService::instance();
  QString leCode = code->text().trimmed();
  // Trimming comes first, so a code made of spaces counts as empty and gets a generated one.
  if (leCode.isEmpty()) leCode = BrivexBareCodeService::genererEan13();
  leCode = leCode.left(13);
  // Every value is stored as text. A price typed as "1 500" becomes "1500", and type_code is "qr"
  // or "barres".
  Row carte{{QStringLiteral("code"), leCode},
            {QStringLiteral("nom"), nom->text().trimmed()},
            {QStringLiteral("prix"), prixStockeBrx(prix->text())},
            {QStringLiteral("devise"), choixDevise->currentText()},
            {QStringLiteral("categorie"), categorie->text().trimmed()},
            {QStringLiteral("reference"), reference->text().trimmed()},
            {QStringLiteral("unite"), unite->text().trimmed()},
            {QStringLiteral("description"), description->toPlainText().trimmed()},
            {QStringLiteral("type_code"),
             groupe->checkedId() == 1 ? QStringLiteral("qr") : QStringLiteral("barres")}};
  try {
    if (produit) {
      // The id comes from the card the form was opened with; the new Row does not carry one, as
      // the form has no field for it.
      svc.modifier(produit->value(QStringLiteral("id")).toLongLong(), carte);
      _dire(QStringLiteral("Produit modifié."), kVertBrx);
    } else {
      // The service returns the new card's id, and the row takes it in before going on to the
      // label.
      carte.insert(QStringLiteral("id"), svc.enregistrer(carte));
      _dire(QStringLiteral("Produit ajouté."), kVertBrx);
    }
  } catch (const std::exception& e) {
    _dire(QStringLiteral("Erreur : ") + texteErreur(e), kRougeBrx);
    co_return;
  }
  _rafraichirListe();
  const bool oui = co_await confirmerBrx(this, QStringLiteral("imprimerEtiquette"),
                                         QStringLiteral("Imprimer l'étiquette ?"),
                                         leCode + QStringLiteral(" — ") + enTexte::champ(carte, "nom"),
                                         QStringLiteral("Plus tard"), QStringLiteral("Oui"), false);
  // `self` is tested again because the screen may have closed during the question. The label is
  // made from the row just built, so the card need not be read again.
  if (oui && self) co_await _etiquette(carte);
}

// Formats a price for the label. "1234567.5" in USD becomes "1 234 567.5 USD"; empty or unreadable
// text, zero and a negative amount give an empty string.
QString BrivexBareCodeScreen::textePrix(const QString& prix, const QString& devise) {
  const double v = lecteurNombre::valeur(prix).value_or(0);
  // Written as a negated comparison so that a NaN, which compares false with everything, is
  // refused as well.
  if (!(v > 0)) return {};
  // "#,##0.##" with a point and the groups parted by a space, whatever the locale.
  const qint64 centimes = qint64(std::llround(v * 100));
  // Working in whole cents avoids binary fractions: 19.99 x 100 falls just short of 1999 as a
  // double, and rounding restores 1999 before it is split into 19 and 99.
  QString entier = QString::number(centimes / 100);
  // Goes from right to left, so a space already inserted does not shift the places still to come:
  // "1234567" gets one at 4, then at 1. Stopping above 0 keeps "123" free of a leading space.
  for (int i = int(entier.size()) - 3; i > 0; i -= 3) entier.insert(i, QLatin1Char(' '));
  // Padding to two digits keeps .05 apart from .5: 5 cents give "05", 50 give "50" and then "5"
  // once the final zero is cut. For 0 cents nothing remains, and the decimal point is left out
  // too.
  QString decimales = QStringLiteral("%1").arg(centimes % 100, 2, 10, QLatin1Char('0'));
  while (decimales.endsWith(QLatin1Char('0'))) decimales.chop(1);
  return entier + (decimales.isEmpty() ? QString() : QLatin1Char('.') + decimales) + QLatin1Char(' ') +
         devise.trimmed();
}

// The company name is read from the profile at each opening, so a change saved in the Profil tab
// shows on the next label. Nothing follows the wait, so no guard on the screen is needed.
QCoro::Task<> BrivexBareCodeScreen::_etiquette(Row carte) {
  const Row p = BrivexBareCodeService::instance().profil();
  co_await BrxEtiquette::ouvrir(this, enTexte::champ(carte, "code"), enTexte::champ(p, "entreprise"),
                                enTexte::champ(carte, "nom"),
                                textePrix(enTexte::champ(carte, "prix"), enTexte::champ(carte, "devise")),
                                enTexte::champ(carte, "type_code") == QLatin1String("qr"));
}

// Takes the row by value: the coroutine keeps its own copy while the question is open, even if a
// refresh removes the card whose button started it.
QCoro::Task<> BrivexBareCodeScreen::_supprimer(Row carte) {
  QPointer<BrivexBareCodeScreen> self(this);
  const bool oui = co_await confirmerBrx(
      this, QStringLiteral("supprimerProduit"), QStringLiteral("Supprimer ce produit ?"),
      enTexte::champ(carte, "nom") + QStringLiteral("\n\nLa fiche quitte la liste."),
      QStringLiteral("Annuler"), QStringLiteral("Supprimer"), true);
  if (!oui || !self) co_return;
  BrivexBareCodeService::instance().supprimer(carte.value(QStringLiteral("id")).toLongLong());
  _rafraichirListe();
  _dire(QStringLiteral("Produit supprimé."));
}

QCoro::Task<> BrivexBareCodeScreen::_enregistrerProfil() {
  static const QRegularExpression forme(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
  const QString email = _email->text().trimmed();
  if (!email.isEmpty() && !forme.match(email).hasMatch()) {
    _dire(QStringLiteral("Adresse e-mail incorrecte."), kOrangeBrx);
    co_return;
  }
  // This flag follows the `change` signal of the WhatsApp field, where an empty number was already
  // counted as valid.
  if (!_whatsappValide) {
    _dire(QStringLiteral("Numéro WhatsApp incorrect — choisissez le pays et vérifiez le numéro."),
          kOrangeBrx);
    co_return;
  }
  setBusy(true);
  BrivexBareCodeService::instance().enregistrerProfil(_entreprise->text(), _email->text(), _whatsapp,
                                                      _devise->currentText());
  setBusy(false);
  _dire(QStringLiteral("Profil enregistré."), kVertBrx);
}

// `choix` is held by value because the tests after a finished co_await still read it. The keys
// differ, so at most one branch runs.
QCoro::Task<> BrivexBareCodeScreen::_menu(QString choix) {
  if (choix == QLatin1String("envoyer")) co_await _envoyer();
  if (choix == QLatin1String("recuperer")) co_await _recuperer();
  if (choix == QLatin1String("importer")) co_await _importer();
  if (choix == QLatin1String("excel")) co_await _exporterExcel();
  if (choix == QLatin1String("pdf")) co_await _exporterPdf();
}

QCoro::Task<> BrivexBareCodeScreen::_envoyer() {
  // Not a coroutine itself: it returns the task of _synchroniser, which takes the lambdas by value
  // and so keeps them for as long as the transfer lasts.
  return _synchroniser(
      QStringLiteral("sauvegarder"), [] { return BrivexBareCodeService::instance().pousser(); },
      [](int n) {
        return n > 0 ? QString::number(n) + QStringLiteral(" fiche(s) sauvegardée(s) en ligne.")
                     : QStringLiteral("Tout est déjà sauvegardé en ligne.");
      },
      QStringLiteral("Sauvegarde impossible : "));
}

QCoro::Task<> BrivexBareCodeScreen::_recuperer() {
  return _synchroniser(
      QStringLiteral("récupérer"), [] { return BrivexBareCodeService::instance().tirer(); },
      [this](int n) {
        // The list is read again before the sentence is built, so the fetched cards are on screen
        // when the toast announces them.
        _rafraichirListe();
        return n > 0 ? QString::number(n) + QStringLiteral(" fiche(s) récupérée(s).")
                     : QStringLiteral("Aucune fiche à récupérer.");
      },
      QStringLiteral("Récupération impossible : "));
}

// Both ways need the account, hold the screen busy and tell a failure alike; `bilan` runs
// while the screen is still busy, so whatever it redraws is done before the user can act.
QCoro::Task<> BrivexBareCodeScreen::_synchroniser(QString verbe, std::function<QCoro::Task<int>()> appel,
                                                  std::function<QString(int)> bilan, QString echec) {
  // The account is checked before the screen is marked busy, so this early return has nothing to
  // undo. Past that point, both outcomes release the busy state before showing their toast.
  QPointer<BrivexBareCodeScreen> self(this);
  if (BrivexBareCodeService::instance().identifiantCompte().isEmpty()) {
    _dire(QStringLiteral("Renseignez votre e-mail ou votre numéro WhatsApp dans l'onglet Profil pour %1 vos "
                         "fiches.")
              .arg(verbe),
          kOrangeBrx);
    co_return;
  }
  setBusy(true);
  try {
    const int n = co_await appel();
    // The screen may be closed while the network call runs. Both this path and the catch test
    // `self` before they touch a member; `bilan` may use the screen too, so it comes after the
    // test.
    if (!self) co_return;
    const QString texte = bilan(n);
    setBusy(false);
    _dire(texte, kVertBrx);
  } catch (const std::exception& e) {
    if (!self) co_return;
    setBusy(false);
    _dire(echec + texteErreur(e), kRougeBrx);
  }
}

namespace {
// A function-local static returned by reference, so definirChoixFichier can replace it. There is
// one for the whole process, shared by every instance of the screen.
std::function<QString(QWidget*)>& choixFichierBrx() {
  static std::function<QString(QWidget*)> f;
  return f;
}
}  // namespace

// While a function is set here it takes the place of the system file dialog and must return a
// path, or an empty string for a cancel. Setting an empty function brings the dialog back.
void BrivexBareCodeScreen::definirChoixFichier(std::function<QString(QWidget*)> choix) {
  choixFichierBrx() = std::move(choix);
}

QCoro::Task<> BrivexBareCodeScreen::_importer() {
  const QString chemin =
      choixFichierBrx() ? choixFichierBrx()(this)
                        : QFileDialog::getOpenFileName(this, QStringLiteral("Choisir un fichier"), QString(),
                                                       QStringLiteral("Tableur (*.xlsx *.csv)"));
  // An empty path means the user cancelled, which ends the import without a message.
  if (chemin.isEmpty()) co_return;
  setBusy(true);
  try {
    // The currency passed on is the one the Profil tab shows at this moment, whether or not the
    // profile has been saved.
    const brx_echange::BilanImport b =
        brx_echange::importer(SpreadsheetReader::readRows(chemin), _devise->currentText());
    _rafraichirListe();
    setBusy(false);
    _dire(brx_echange::message(b), kVertBrx);
  } catch (const ErreurFormatTableur& e) {
    // The failure paths refresh the list as well, so it shows whatever the service holds after an
    // import that stopped early. A format error is displayed in its own words, without the "Import
    // impossible" prefix.
    _rafraichirListe();
    setBusy(false);
    _dire(e.message(), kRougeBrx);
  } catch (const std::exception& e) {
    _rafraichirListe();
    setBusy(false);
    _dire(QStringLiteral("Import impossible : ") + texteErreur(e), kRougeBrx);
  }
}

// Both exports refuse an empty list alike.
Rows BrivexBareCodeScreen::_cartesAExporter() {
  // Asks without a search text, so an export covers the catalogue and not just the cards the
  // search box currently lets through. The caller still has to stop on an empty result; the toast
  // is shown here.
  const Rows cartes = BrivexBareCodeService::instance().produits();
  if (cartes.isEmpty()) _dire(QStringLiteral("Aucun produit à exporter."), kOrangeBrx);
  return cartes;
}

QCoro::Task<> BrivexBareCodeScreen::_exporterExcel() {
  auto& svc = BrivexBareCodeService::instance();
  const Rows cartes = _cartesAExporter();
  if (cartes.isEmpty()) co_return;
  const QString entreprise = enTexte::champ(svc.profil(), "entreprise");
  // For a company called Alpha the name starts with "brivexbarcode_Alpha_"; with no company it
  // starts with "brivexbarcode_produits_". The time to the minute follows.
  const QString nom = QStringLiteral("brivexbarcode_") +
                      (entreprise.isEmpty() ? QStringLiteral("produits") : entreprise) + QLatin1Char('_') +
                      QDateTime::currentDateTime().toString(formatsDate::kFichierMinute);
  co_await ExportExcelEcran::exporter(this, brx_echange::lignesExcel(cartes), nom,
                                      QStringLiteral("Produits"));
}

QCoro::Task<> BrivexBareCodeScreen::_exporterPdf() {
  QPointer<BrivexBareCodeScreen> self(this);
  auto& svc = BrivexBareCodeService::instance();
  const Rows cartes = _cartesAExporter();
  if (cartes.isEmpty()) co_return;
  setBusy(true);
  QString chemin;
  try {
    // Taken once, so the moment given to the document and the one in its file name agree.
    const QDateTime maintenant = QDateTime::currentDateTime();
    const QByteArray pdf =
        brx_echange::listePdf(cartes, enTexte::champ(svc.profil(), "entreprise"), maintenant);
    const QString dossier = chemins::dossierDocuments(QStringLiteral("BrivexBareCode"));
    // Thrown inside the try, so a missing folder ends in the same toast and the same release of
    // the busy state as a failed write.
    if (dossier.isEmpty()) throw ErreurMeruva(QStringLiteral("Dossier BrivexBareCode inaccessible"));
    chemin = QDir(dossier).filePath(QStringLiteral("produits_") + maintenant.toString(formatsDate::kFichier) +
                                    QStringLiteral(".pdf"));
    // QSaveFile writes to a temporary file and puts it in place at commit(). If a step fails
    // before that, no half-written PDF appears under the final name.
    QSaveFile f(chemin);
    // The order matters, and `||` stops at the first failure: open, write, commit. write returns
    // the number of bytes taken or -1, so comparing it with the size catches a partial write too.
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size() || !f.commit())
      throw ErreurMeruva(f.errorString());
  } catch (const std::exception& e) {
    setBusy(false);
    _dire(QStringLiteral("Erreur PDF : ") + texteErreur(e), kRougeBrx);
    co_return;
  }
  // Released before the question, because the work is finished and the dialog can stay open for
  // any length of time.
  setBusy(false);
  const bool afficher =
      co_await confirmerBrx(this, QStringLiteral("listePdf"), QStringLiteral("Liste PDF générée"), chemin,
                            QStringLiteral("Fermer"), QStringLiteral("Afficher"), false);
  if (afficher && self) QDesktopServices::openUrl(QUrl::fromLocalFile(chemin));
}

// A plain flag, not a counter: the first call with false enables both buttons again, however many
// calls with true came before. A path that sets it must therefore clear it on success and on
// failure.
void BrivexBareCodeScreen::setBusy(bool oui) {
  _busy = oui;
  _nouveau->setEnabled(!oui);
  _enregistrer->setEnabled(!oui);
}

// The toast is attached to the top-level window rather than to this widget. Leaving `fond` out
// gives the navy of neutral news, such as a copied code.
void BrivexBareCodeScreen::_dire(const QString& texte, std::optional<QColor> fond) {
  Avis::toast(texte, Avis::Longueur::Courte, fond.value_or(kMarineBrx), window());
}
