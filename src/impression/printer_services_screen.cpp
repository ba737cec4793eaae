/*
 * Runs the printer screen of the Windows desktop application: it detects USB printers, installs or
 * removes them, sends test pages, advances labels and records which printer serves receipts,
 * documents and labels. Screen state sits in three members: _recherche (detection running), _etat
 * (last detection result) and _occupe (text marker of the running action); redessiner rebuilds the
 * cards from them. User actions start coroutines that set the marker, wait for the printer
 * service, clear the marker and report through the banner. Two dialogs, one to choose a model and
 * port and one to set the label gap, return their answer through a static demander coroutine. The
 * chosen printers and the ticket width live outside the screen, whose signal connections redraw
 * the matching parts.
 */
#include "impression/printer_services_screen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/montants.h"
#include "core/taches.h"
#include "impression/bandeau_imprimantes.h"
#include "impression/dialogue_imprimantes.h"
#include "impression/elements_impression.h"
#include "impression/icones_imprimantes.h"
#include "impression/impression_routee.h"
#include "impression/imprimantes_bureau.h"
#include "impression/imprimantes_choisies.h"
#include "impression/largeur_ticket.h"
#include "impression/printer_services.h"
#include "impression/signaux_impression.h"
#include "impression/supprimer_imprimante.h"
#include "impression/test_document.h"
#include "ui/barre_attente.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {
// Duration in milliseconds that dire passes to the banner with its messages, errors included.
constexpr int kDureeEcranMs = 7000;

// The role property carries the visual style, and the icon is drawn at 16 by 16 with a gap added
// to its width.
QPushButton* boutonIconeImp(const QString& texte, IconeImprimante icone, const char* role, QWidget* parent) {
  auto* b = new QPushButton(texte, parent);
  b->setProperty("role", role);
  b->setCursor(Qt::PointingHandCursor);
  b->setIcon(images::avecEcart(iconeImprimante(icone), QSize(16, 16)));
  // The icon size has to include the same gap that avecEcart added, otherwise Qt would shrink the
  // wider picture to fit 16 pixels.
  b->setIconSize(QSize(16 + images::kEcartIcone, 16));
  return b;
}

// Tells a port whose description mentions "unknown", in upper or lower case, from one that is
// merely free; it changes the wording shown, not whether the port can be chosen.
bool contientUnknown(const PortUsb& p) {
  return p.description.contains(QStringLiteral("unknown"), Qt::CaseInsensitive);
}

// The strings are UTF-8 bytes, so callers must convert them with QString::fromUtf8 to keep the
// accents. Receipts leave the switch and take the final return, which is also the fallback for a
// value that no case handles.
const char* libelleUsageModele(UsageModele u) {
  switch (u) {
    case UsageModele::etiquettes:
      return "Utiliser pour les étiquettes";
    case UsageModele::documents:
      return "Utiliser pour les documents";
    case UsageModele::recus:
      break;
  }
  return "Utiliser pour les reçus";
}

// Reads the printer currently chosen for a usage. An empty result means that none is chosen and
// that printing goes through the system dialog, so compare it only with a non-empty printer name.
QString choisiPour(UsageModele u) {
  switch (u) {
    case UsageModele::etiquettes:
      return ImprimantesChoisies::etiquette();
    case UsageModele::documents:
      return ImprimantesChoisies::document();
    case UsageModele::recus:
      break;
  }
  return ImprimantesChoisies::recu();
}
}  // namespace

// The label flag is tested before the full-page flag, so a model carrying both counts as a label
// model; a model with neither is a receipt model. The dialog's filtering, the usage button and the
// choice of test all depend on this one classification.
UsageModele usageDe(const ModeleBrivex& m) {
  if (m.etiquette) return UsageModele::etiquettes;
  if (m.pleinePage) return UsageModele::documents;
  return UsageModele::recus;
}

// --- DialogueInstallation

DialogueInstallation::DialogueInstallation(EtatImprimantes etat, QString portPropose, QWidget* parent)
    : QDialog(parent), _etat(std::move(etat)), _modele(*ModeleBrivex::de(QStringLiteral("R-58mm"))) {
  setObjectName(QStringLiteral("DialogueInstallation"));
  setWindowTitle(QStringLiteral("Ajouter une BrivexPrinter"));
  const auto utilisables = _etat.utilisables();
  // A port proposed by the caller wins, then the first usable port; with neither, the port stays
  // empty and demander will not return a result for it.
  _port = !portPropose.isEmpty() ? portPropose : utilisables.empty() ? QString() : utilisables.front().port;
  auto* racine = disposition::colonne(this, {20, 18, 20, 14}, 10);
  racine->addWidget(libelle::enveloppe(QStringLiteral("Ajouter une BrivexPrinter"), this, "titre"));
  const auto [defile, page] = defilementImpression(this);
  _contenu = page;
  // Only this column is emptied and refilled by redessiner; the title and the footer buttons stay
  // outside it and survive a redraw.
  _colonne = disposition::colonne(_contenu, {0, 0, 8, 0}, 8);
  defile->setWidget(_contenu);
  racine->addWidget(defile, 1);
  // The install button must exist before the first redessiner, which enables or disables it
  // according to the port list.
  _installer = piedDialogueImpression(this, this, racine, QStringLiteral("annulerInstallation"),
                                      QStringLiteral("Installer"), QStringLiteral("confirmerInstallation"));
  clavier::actionPrincipale(this, _installer);
  clavier::retour(this);
  resize(560, 560);
  redessiner();
  // The usage buttons are created by redessiner, so this search by object name would find nothing
  // if it came earlier.
  clavier::premierFocus(this, _contenu->findChild<QPushButton*>(QStringLiteral("usage_recus")));
}

// Ticking the "all ports" box widens the list from the usable ports to everything detected,
// including ports that already serve another printer.
std::vector<PortUsb> DialogueInstallation::portsListes() const {
  return _tousLesPorts ? _etat.ports : _etat.utilisables();
}

// A free port shows its state, worded according to its description; an occupied one shows the
// printers attached to it, joined by commas, so the user can see what would share the port.
QString DialogueInstallation::libellePort(const PortUsb& p) {
  if (p.libre)
    return p.port + QStringLiteral(" — ") +
           (contientUnknown(p) ? QStringLiteral("imprimante non installée") : QStringLiteral("libre"));
  return p.port + QStringLiteral(" — ") + p.imprimantes.join(QStringLiteral(", "));
}

// Rebuilds the whole form from _usage, _modele, _port and _tousLesPorts. Handlers change one of
// these members and call it again, so the widgets never hold the only copy of a choice. It also
// repairs a model or port that no longer fits the other choices.
void DialogueInstallation::redessiner() {
  disposition::vider(_colonne);
  // After a switch from receipts to labels, _modele still holds a receipt model; the loop replaces
  // it with the first label model of the catalogue. A model that already fits the usage is kept,
  // so redrawing for another reason does not lose the user's choice.
  if (usageDe(_modele) != _usage)
    for (const auto& m : ModeleBrivex::modeles())
      if (usageDe(m) == _usage) {
        _modele = m;
        break;
      }
  _colonne->addWidget(libelle::enveloppe(QStringLiteral("1. Pour quel usage ?"), _contenu, "sous-titre"));
  auto* usages = disposition::ligne(8);
  const std::pair<UsageModele, const char*> choixUsages[] = {{UsageModele::recus, "Reçus"},
                                                             {UsageModele::etiquettes, "Étiquettes"},
                                                             {UsageModele::documents, "A4 / A5"}};
  // Object names are matched to the usages by index, so both arrays must keep the same order and
  // the same length as the loop bound of 3.
  const char* const nomsUsages[] = {"usage_recus", "usage_etiquettes", "usage_documents"};
  for (int i = 0; i < 3; ++i) {
    auto* b = bouton::simple(QString::fromUtf8(choixUsages[i].second), _contenu, "puce",
                             QString::fromLatin1(nomsUsages[i]));
    b->setCheckable(true);
    b->setChecked(choixUsages[i].first == _usage);
    // Copied into a local so that the click handler keeps its own value; the array it comes from
    // is gone once this method returns.
    const UsageModele u = choixUsages[i].first;
    connect(b, &QPushButton::clicked, this, [this, u] {
      _usage = u;
      redessiner();
    });
    usages->addWidget(b);
  }
  usages->addStretch();
  _colonne->addLayout(usages);

  const char* titreModeles = _usage == UsageModele::recus ? "2. Largeur du rouleau"
                             : _usage == UsageModele::etiquettes
                                 ? "2. Taille des étiquettes"
                                 : "2. Format du papier (thermique pleine page)";
  _colonne->addSpacing(6);
  _colonne->addWidget(libelle::enveloppe(QString::fromUtf8(titreModeles), _contenu, "sous-titre"));
  auto* modeles = disposition::ligne(8);
  // Models of other usages are skipped, which is why the model row changes with the usage chosen
  // above it.
  for (const auto& m : ModeleBrivex::modeles()) {
    if (usageDe(m) != _usage) continue;
    auto* b = bouton::simple(m.code, _contenu, "puce", QStringLiteral("modele_") + m.code);
    b->setCheckable(true);
    b->setChecked(m.code == _modele.code);
    b->setToolTip(m.libelle);
    // The model is captured by value, so the handler does not depend on the loop's reference when
    // the click comes later.
    connect(b, &QPushButton::clicked, this, [this, m] {
      _modele = m;
      redessiner();
    });
    modeles->addWidget(b);
  }
  modeles->addStretch();
  _colonne->addLayout(modeles);
  // Shows the name the printer will carry in Windows; the same nom() is used later to select, test
  // and advance the printer.
  auto* nomWindows =
      libelle::enveloppe(QStringLiteral("Nom dans Windows : ") + _modele.nom(), _contenu, "discret");
  nomWindows->setObjectName(QStringLiteral("nomWindows"));
  _colonne->addWidget(nomWindows);

  _colonne->addSpacing(6);
  _colonne->addWidget(
      libelle::enveloppe(QStringLiteral("3. Port USB de l'imprimante"), _contenu, "sous-titre"));
  // One snapshot of the list serves the drop-down, the sharing warning and the state of the
  // install button, so the three agree.
  const auto ports = portsListes();
  if (ports.empty()) {
    auto* aucun = libelle::enveloppe(
        QStringLiteral("Aucun port libre : branchez l'imprimante, allumez-la, puis « Rechercher »."),
        _contenu, "erreur");
    aucun->setObjectName(QStringLiteral("aucunPort"));
    _colonne->addWidget(aucun);
  } else {
    // Keeps the selected port only while it is listed. For example, if USB003 was picked with all
    // ports displayed and unticking the box leaves USB001 and USB002, the selection moves to
    // USB001.
    if (std::none_of(ports.begin(), ports.end(), [&](const PortUsb& p) { return p.port == _port; }))
      _port = ports.front().port;
    auto* liste = new QComboBox(_contenu);
    liste->setObjectName(QStringLiteral("listePorts"));
    for (const auto& p : ports) {
      // The visible text includes the port's state, so the bare port name is stored as item data
      // and read back from there.
      liste->addItem(libellePort(p), p.port);
      // The item just added is the last one, hence count() - 1. Selecting it from code does not
      // emit activated, which fires only on a user's choice, so this line does not start a redraw.
      if (p.port == _port) liste->setCurrentIndex(liste->count() - 1);
    }
    connect(liste, &QComboBox::activated, this, [this, liste](int i) {
      _port = liste->itemData(i).toString();
      // The redraw empties the column that holds this very drop-down, so it is queued to run after
      // the widget has finished handling its own signal.
      QMetaObject::invokeMethod(
          this, [this] { redessiner(); }, Qt::QueuedConnection);
    });
    _colonne->addWidget(liste);
  }
  auto* tous = new QCheckBox(QStringLiteral("Afficher tous les ports USB"), _contenu);
  tous->setObjectName(QStringLiteral("tousLesPorts"));
  // The state is restored before toggled is connected. In the reverse order, a ticked box would
  // emit toggled on each rebuild and queue another rebuild without end.
  tous->setChecked(_tousLesPorts);
  connect(tous, &QCheckBox::toggled, this, [this](bool oui) {
    _tousLesPorts = oui;
    // Queued for the same reason as the port list: the box is part of what gets rebuilt.
    QMetaObject::invokeMethod(
        this, [this] { redessiner(); }, Qt::QueuedConnection);
  });
  _colonne->addWidget(tous);
  _colonne->addWidget(libelle::enveloppe(
      QStringLiteral("Si l'imprimante a déjà été installée avec un autre pilote."), _contenu, "petit"));
  // Warns only about the selected port, and only when it is occupied by something other than one
  // of this family's own printers; reinstalling over one of those raises no warning.
  for (const auto& p : ports)
    if (p.port == _port && !p.libre && !p.estBrivex) {
      auto* partage = libelle::enveloppe(
          QStringLiteral("⚠️ Ce port sert déjà à : ") + p.imprimantes.join(QStringLiteral(", ")) +
              QStringLiteral(". Ces imprimantes resteront, mais l'imprimante physique sera partagée."),
          _contenu, "avertissement");
      partage->setObjectName(QStringLiteral("portPartage"));
      partage->setContentsMargins(10, 8, 10, 8);
      _colonne->addWidget(partage);
    }
  _colonne->addStretch();
  if (!ports.empty() && _port.isEmpty()) _port = ports.front().port;
  // With no port listed there is nothing to install on, so confirmation stays disabled until a
  // redraw finds one, for instance after the "all ports" box is ticked.
  _installer->setEnabled(!ports.empty());
}

// Opens the dialog and waits for its end. Parameters are taken by value because a coroutine can
// outlive the caller's variables. Returns the model and port, or nothing when the user cancels or
// no port was selected.
QCoro::Task<std::optional<std::pair<ModeleBrivex, QString>>> DialogueInstallation::demander(
    QWidget* parent, EtatImprimantes etat, QString portPropose) {
  QPointer<DialogueInstallation> d =
      new DialogueInstallation(std::move(etat), std::move(portPropose), parent);
  // The answer is copied into shared storage at the moment of acceptance, so reading it after the
  // wait does not require the dialog to still exist.
  auto resultat = std::make_shared<std::pair<ModeleBrivex, QString>>();
  connect(d, &QDialog::accepted, d, [d, resultat] { *resultat = {d->modele(), d->port()}; });
  const int code = co_await attendreDialogue(d);
  // The empty-port test covers an acceptance without a port, so callers can rely on a non-empty
  // port in the result.
  if (code != QDialog::Accepted || resultat->second.isEmpty()) co_return std::nullopt;
  co_return *resultat;
}

// --- FeuilleAvance

FeuilleAvance::FeuilleAvance(QString nom, double hauteurMm, int ecartMm, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog),
      _hauteur(hauteurMm),
      _ecart(std::clamp(ecartMm, 0, 5)) {
  setObjectName(QStringLiteral("FeuilleAvance"));
  setWindowTitle(QStringLiteral("Avance des étiquettes"));
  auto* fond = disposition::colonne(this, {});
  auto* feuille = surface::cadre(this, "feuille");
  fond->addWidget(feuille);
  auto* racine = disposition::colonne(feuille, {24, 12, 24, 16});
  auto* poignee = new QLabel(feuille);
  poignee->setProperty("role", "poignee");
  poignee->setFixedSize(40, 4);
  racine->addWidget(poignee, 0, Qt::AlignHCenter);
  const auto [defile, contenu] = defilementImpression(feuille);
  auto* col = disposition::colonne(contenu, {0, 4, 0, 4}, 8);
  col->addWidget(libelle::enveloppe(QStringLiteral("Avance des étiquettes"), contenu, "titre"));
  col->addWidget(libelle::enveloppe(nom, contenu, "petit"));
  col->addWidget(grasImpression(QStringLiteral("Écart entre deux étiquettes"), contenu));
  col->addWidget(libelle::enveloppe(
      QStringLiteral("L'espace de papier support qu'on voit entre deux étiquettes. Mesurez-le "
                     "sur dix étiquettes et divisez : c'est plus juste que sur une seule."),
      contenu, "discret"));
  _puces = new QButtonGroup(this);
  _puces->setExclusive(true);
  auto* puces = disposition::ligne(8);
  // Button ids are the gap in millimetres, 0 to 5, the same range to which the constructor clamps
  // the initial gap; a stored value of 9 would therefore open on 5. Change both bounds together,
  // or _puces->button(_ecart) may return null.
  for (int mm = 0; mm <= 5; ++mm) {
    auto* b =
        bouton::simple(QStringLiteral("%1 mm").arg(mm), contenu, "puce", QStringLiteral("ecart%1").arg(mm));
    b->setCheckable(true);
    _puces->addButton(b, mm);
    puces->addWidget(b);
  }
  puces->addStretch();
  col->addLayout(puces);
  // idClicked comes from user clicks only, so the setChecked call in redessiner does not come back
  // here.
  connect(_puces, &QButtonGroup::idClicked, this, [this](int mm) {
    _ecart = mm;
    redessiner();
  });
  auto* boite = surface::cadre(contenu, "etat");
  boite->setProperty("genre", "info");
  auto* colBoite = disposition::colonne(boite, {14, 10, 14, 10});
  // Both labels start empty and get their text from the redessiner call that ends the constructor.
  _pas = grasImpression(QString(), boite);
  _pas->setObjectName(QStringLiteral("pasObtenu"));
  _detail = libelle::enveloppe(QString(), boite, "discret");
  _detail->setObjectName(QStringLiteral("detailPas"));
  colBoite->addWidget(_pas);
  colBoite->addWidget(_detail);
  col->addWidget(boite);
  col->addStretch();
  defile->setWidget(contenu);
  racine->addWidget(defile, 1);
  auto* enregistrer =
      piedDialogueImpression(this, feuille, racine, QStringLiteral("annulerAvance"),
                             QStringLiteral("Enregistrer"), QStringLiteral("enregistrerAvance"));
  clavier::premierFocus(this, _puces->button(_ecart));
  clavier::actionPrincipale(this, enregistrer);
  clavier::retour(this);
  // Rises from the bottom of the window, across its width.
  if (QWidget* fenetre = parent ? parent->window() : nullptr) {
    // Wanted height is the content's hint plus the margins and 80 more pixels, capped at 40 less
    // than the window. If the sum is 608 in a window 600 high, the sheet takes 560 and its top
    // edge lands 40 pixels below the window's top; the scroll area then absorbs the missing 48.
    // Without a parent window, size and position are left to the system.
    const int voulue = contenu->sizeHint().height() + racine->contentsMargins().top() +
                       racine->contentsMargins().bottom() + 80;
    const int hauteur = std::min(voulue, fenetre->height() - 40);
    setFixedSize(fenetre->width(), hauteur);
    move(fenetre->mapToGlobal(QPoint(0, fenetre->height() - hauteur)));
  }
  redessiner();
}

// Shows the pitch, meaning label height plus gap: a 30 mm label with a 2 mm gap gives 32 mm. The
// height is fixed for the life of the sheet, so only the gap changes between calls.
void FeuilleAvance::redessiner() {
  if (auto* b = _puces->button(_ecart)) b->setChecked(true);
  _pas->setText(QStringLiteral("Pas obtenu : ") + montants::formatQuantiteFr(_hauteur + _ecart) +
                QStringLiteral(" mm"));
  _detail->setText(
      montants::formatQuantiteFr(_hauteur) + QStringLiteral(" mm (modèle) + ") + QString::number(_ecart) +
      QStringLiteral(" mm (écart). Ce total doit être égal au pas mesuré sur votre rouleau : du haut "
                     "d'une étiquette au haut de la suivante."));
}

// Returns the gap chosen by the user, or nothing when the sheet is dismissed. It does not store
// the value; that is left to the caller.
QCoro::Task<std::optional<int>> FeuilleAvance::demander(QWidget* parent, QString nom, double hauteurMm,
                                                        int ecartMm) {
  QPointer<FeuilleAvance> f = new FeuilleAvance(std::move(nom), hauteurMm, ecartMm, parent);
  auto ecart = std::make_shared<int>(ecartMm);
  // Saves the gap on acceptance, while the sheet is certain to exist; the code after the wait
  // reads only the shared copy.
  connect(f, &QDialog::accepted, f, [f, ecart] { *ecart = f->ecart(); });
  if (co_await attendreDialogue(f) != QDialog::Accepted) co_return std::nullopt;
  co_return *ecart;
}

// --- PrinterServicesScreen

PrinterServicesScreen::PrinterServicesScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PrinterServicesScreen"));
  auto* racine = colonneSousBarreImpression(this, QStringLiteral("retourImprimantes"),
                                            QStringLiteral("MERUVA Printer Services"));

  const auto [defile, contenu] = defilementImpression(this);
  contenu->setObjectName(QStringLiteral("contenuImprimantes"));
  // Caps the text and cards at 880 pixels on wide windows; the transparent wrapper added further
  // down takes up the remaining width.
  contenu->setMaximumWidth(880);
  auto* col = disposition::colonne(contenu, {24, 16, 24, 40}, 12);

  col->addWidget(libelle::enveloppe(
      QStringLiteral(
          "Installez votre imprimante BrivexPrinter en quelques secondes, sans pilote de marque — pour les "
          "reçus, pour les étiquettes, ou les deux. Une fois installée, elle est proposée par toutes vos "
          "applications, MERUVA compris. Les imprimantes de bureau (HP, Canon, Epson…) se détectent et se "
          "testent ici aussi."),
      contenu, "discret"));

  _choisies = carte::cadre(contenu, QStringLiteral("carteChoisies"));
  auto* colChoisies = disposition::colonne(_choisies, {16, 12, 12, 12}, 6);
  colChoisies->addWidget(grasImpression(QStringLiteral("Imprimantes de ce poste"), _choisies));
  // Kept as a member because redessinerChoisies empties and refills it, while the heading above it
  // is built only once.
  _colonneChoisies = disposition::colonne(4);
  colChoisies->addLayout(_colonneChoisies);
  col->addWidget(_choisies);

  auto* entete = new QHBoxLayout;
  auto* titreSection = grasImpression(QStringLiteral("Vos imprimantes BrivexPrinter"), contenu);
  titreSection->setProperty("role", "sous-titre");
  entete->addWidget(titreSection, 1);
  _boutonRechercher =
      boutonIconeImp(QStringLiteral("Rechercher"), IconeImprimante::rafraichir, "secondaire", contenu);
  _boutonRechercher->setObjectName(QStringLiteral("boutonRechercher"));
  connect(_boutonRechercher, &QPushButton::clicked, this,
          [this] { lancerTache(_rechercher(), QStringLiteral("détection des imprimantes")); });
  entete->addWidget(_boutonRechercher);
  col->addLayout(entete);

  _section = surface::fond(contenu, "transparent");
  _colonneSection = disposition::colonne(_section, {}, 8);
  col->addWidget(_section);
  // The block starts with an empty state and receives real data from _rechercher through setEtat.
  // It is given a function that launches the screen's own detection, so a refresh asked from the
  // block also updates the cards above it.
  _bloc = new BlocBureauWindows(
      EtatImprimantes{}, [this] { return _rechercher(); }, contenu);
  col->addWidget(_bloc);

  auto* carteLargeur = carte::cadre(contenu, QStringLiteral("carteLargeur"));
  auto* colLargeur = disposition::colonne(carteLargeur, {16, 12, 16, 12}, 8);
  colLargeur->addWidget(grasImpression(QStringLiteral("Largeur du rouleau des reçus"), carteLargeur));
  colLargeur->addWidget(libelle::enveloppe(
      QStringLiteral(
          "Les tickets de MERUVA se dessinent à cette largeur : choisissez celle de votre papier pour que "
          "rien ne soit coupé. « Format habituel » garde le ticket MERUVA de toujours."),
      carteLargeur, "petit"));
  _largeurs = new QButtonGroup(this);
  _largeurs->setExclusive(true);
  auto* puces = disposition::colonne(8);
  auto* rangee = disposition::ligne(8);
  puces->addLayout(rangee);
  auto* habituel = bouton::simple(QStringLiteral("Format habituel"), carteLargeur, "puce",
                                  QStringLiteral("largeurHabituelle"));
  habituel->setToolTip(QStringLiteral("Le ticket MERUVA de toujours (81 mm)"));
  habituel->setCheckable(true);
  // Id 0 stands for "no width chosen"; the other buttons use their roll width in millimetres as
  // id. The click handler and redessinerLargeur both rely on this, so 0 must not become a real
  // width.
  _largeurs->addButton(habituel, 0);
  rangee->addWidget(habituel);
  int n = 1;
  for (const auto& l : LargeurTicket::largeurs()) {
    // The counter starts at 1, so the usual-format button and the first four widths share the
    // first row; the fifth width arrives with n equal to 5 and opens the second row. The test is
    // an equality, so further widths stay on that second row.
    if (n == 5) {
      rangee->addStretch();
      rangee = disposition::ligne(8);
      puces->addLayout(rangee);
    }
    auto* b = bouton::simple(QStringLiteral("%1 mm").arg(l.rouleauMm), carteLargeur, "puce",
                             QStringLiteral("largeur%1").arg(l.rouleauMm));
    b->setToolTip(l.libelle);
    b->setCheckable(true);
    _largeurs->addButton(b, l.rouleauMm);
    rangee->addWidget(b);
    ++n;
  }
  rangee->addStretch();
  colLargeur->addLayout(puces);
  // Only records the choice, turning id 0 into an absent width. The caption below is refreshed by
  // redessinerLargeur, which is connected to the width signal.
  connect(_largeurs, &QButtonGroup::idClicked, this, [](int mm) {
    LargeurTicket::choisir(mm == 0 ? std::nullopt : std::optional<LargeurTicket>(LargeurTicket::de(mm)));
  });
  _libelleLargeur = libelle::enveloppe(QString(), carteLargeur, "discret");
  _libelleLargeur->setObjectName(QStringLiteral("libelleLargeur"));
  colLargeur->addWidget(_libelleLargeur);
  col->addWidget(carteLargeur);
  col->addStretch();

  // The scroll area stretches this wrapper to its full width, while the content inside it stops at
  // its maximum width.
  auto* centre = surface::fond(nullptr, "transparent");
  auto* ligneCentre = disposition::ligne(centre, {});
  ligneCentre->addWidget(contenu);
  defile->setWidget(centre);
  racine->addWidget(defile, 1);

  _bandeau = new BandeauImprimantes(this);
  racine->addWidget(_bandeau);

  // The choices are shared by the whole application and can change outside this screen, so their
  // lines follow these signals. Giving this as context ends the connections when the screen is
  // destroyed.
  auto& signaux = SignauxImpression::instance();
  connect(&signaux, &SignauxImpression::recuChange, this, [this] { redessinerChoisies(); });
  connect(&signaux, &SignauxImpression::documentChange, this, [this] { redessinerChoisies(); });
  connect(&signaux, &SignauxImpression::etiquetteChange, this, [this] { redessinerChoisies(); });
  connect(&signaux, &SignauxImpression::largeurChange, this, [this] { redessinerLargeur(); });

  clavier::premierFocus(this, _boutonRechercher);
  clavier::actionPrincipale(this, _boutonRechercher);
  clavier::retour(this);
  // Draws with what is already in memory so that the screen is not blank, then _demarrer loads the
  // saved choices and starts the detection. These calls come last because they use the widgets
  // created above, the banner and the block included.
  redessinerChoisies();
  redessinerLargeur();
  redessiner();
  lancerTache(_demarrer(), QStringLiteral("ouverture des imprimantes"));
}

void PrinterServicesScreen::dire(const QString& texte, bool erreur) {
  _bandeau->montrer(texte, erreur, kDureeEcranMs);
}

// Any non-empty marker disables the buttons tied to it; an empty one frees them. The text matters
// too: carteImprimante compares it with "test " or "avance " followed by the printer name to show
// progress on the right card. Code that sets a marker must clear it on both success and failure.
void PrinterServicesScreen::setOccupe(const QString& marque) {
  _occupe = marque;
  redessiner();
}

// Loads the saved printers, then the ticket width, then detects, so the cards drawn after
// detection can already say which printer is in use. The screen may be closed during any of these
// waits, hence the check of the guarded pointer before members are touched again.
QCoro::Task<> PrinterServicesScreen::_demarrer() {
  QPointer<PrinterServicesScreen> self(this);
  co_await ImprimantesChoisies::charger();
  if (!self) co_return;
  redessinerChoisies();
  redessiner();
  co_await LargeurTicket::charger();
  if (!self) co_return;
  redessinerLargeur();
  co_await _rechercher();
}

// Draws one line per usage with its current printer. The table pairs each line with the static
// function that records its choice, so the same loop body can clear any of the three.
void PrinterServicesScreen::redessinerChoisies() {
  disposition::vider(_colonneChoisies);
  struct Ligne {
    const char* cle;
    const char* titre;
    IconeImprimante icone;
    QString nom;
    void (*vider)(const QString&);
  };
  const Ligne lignes[] = {
      {"recus", "Tickets de caisse (reçus)", IconeImprimante::recu, ImprimantesChoisies::recu(),
       &ImprimantesChoisies::choisirRecu},
      {"documents", "Factures A4, proformas, bons", IconeImprimante::document,
       ImprimantesChoisies::document(), &ImprimantesChoisies::choisirDocument},
      {"etiquettes", "Étiquettes code-barres", IconeImprimante::qr, ImprimantesChoisies::etiquette(),
       &ImprimantesChoisies::choisirEtiquette},
  };
  for (const auto& l : lignes) {
    auto* ligne = new QWidget(_choisies);
    ligne->setObjectName(QStringLiteral("choisie_") + QString::fromLatin1(l.cle));
    auto* h = disposition::ligne(ligne, {0, 4, 0, 4}, 12);
    // An empty name means printing goes through the system dialog: the icon is then muted and no
    // button to clear the choice is added.
    const bool choisie = !l.nom.isEmpty();
    h->addWidget(new IconeCarte(l.icone, choisie ? TeinteIcone::vert : TeinteIcone::discret, ligne, 26));
    auto* textes = disposition::colonne(0);
    textes->addWidget(grasImpression(QString::fromUtf8(l.titre), ligne));
    QString sous = QStringLiteral("Fenêtre d'impression du système (comme avant)");
    if (choisie) {
      QString cible = l.nom;
      // A network printer is stored as a full ipp address, of which only the host is shown. If the
      // address is not valid or has no host, the stored name is displayed unchanged.
      if (l.nom.startsWith(QStringLiteral("ipp://"))) {
        const QUrl url(l.nom);
        if (url.isValid() && !url.host().isEmpty()) cible = url.host();
      }
      sous = QStringLiteral("En direct : ") + cible;
    }
    auto* s = libelle::enveloppe(sous, ligne, "petit");
    s->setObjectName(QStringLiteral("sousTitre"));
    textes->addWidget(s);
    h->addLayout(textes, 1);
    if (choisie) {
      auto* fermer = new QToolButton(ligne);
      fermer->setObjectName(QStringLiteral("revenirSysteme"));
      fermer->setToolTip(QStringLiteral("Revenir à la fenêtre du système"));
      fermer->setIcon(iconeImprimante(IconeImprimante::fermer));
      fermer->setIconSize(QSize(18, 18));
      fermer->setAutoRaise(true);
      // Copied because the table it belongs to is local and no longer exists when the button is
      // clicked.
      auto viderUsage = l.vider;
      connect(fermer, &QToolButton::clicked, this, [this, viderUsage] {
        // Passing an empty name removes the choice. The redessiner call then updates the printer
        // cards, whose "used for" text and usage button depend on it.
        viderUsage(QString());
        redessiner();
      });
      h->addWidget(fermer);
    }
    _colonneChoisies->addWidget(ligne);
  }
}

// No chosen width selects button 0. If the stored width has no button, the selection is left alone
// but the caption still shows its label. setChecked does not emit idClicked, so the choice is not
// written a second time.
void PrinterServicesScreen::redessinerLargeur() {
  const auto choisie = LargeurTicket::choisie();
  if (auto* b = _largeurs->button(choisie ? choisie->rouleauMm : 0)) b->setChecked(true);
  _libelleLargeur->setText(choisie ? choisie->libelle : QStringLiteral("Le ticket MERUVA de toujours."));
}

// Rebuilds the detection section, with the states in order of priority: search running, nothing
// detected yet, detection error, then the full result. The early returns keep them exclusive, so
// an old result is not shown under the progress bar.
void PrinterServicesScreen::redessiner() {
  disposition::vider(_colonneSection);
  _boutonRechercher->setEnabled(!_recherche && _occupe.isEmpty());
  // The desktop-printer block sits outside the rebuilt column, so it has to be hidden here
  // explicitly while there is no complete, error-free result.
  const bool complet = !_recherche && _etat && _etat->erreur.isEmpty();
  _bloc->setVisible(complet);
  if (_recherche) {
    auto* p = barreAttente::creer(_section, QStringLiteral("indicateurRecherche"));
    p->setMaximumHeight(6);
    _colonneSection->addWidget(p);
    return;
  }
  if (!_etat) return;
  if (!_etat->erreur.isEmpty()) {
    auto* e = libelle::enveloppe(_etat->erreur, _section, "erreur");
    e->setObjectName(QStringLiteral("erreurDetection"));
    _colonneSection->addWidget(e);
    return;
  }
  auto alerte = [this](const QString& texte, const char* nom) {
    auto* a = surface::cadre(_section, "etat", QString::fromLatin1(nom));
    a->setProperty("genre", "erreur");
    auto* h = disposition::ligne(a, {14, 10, 14, 10});
    auto* t = libelle::enveloppe(texte, a, "etat-texte");
    t->setProperty("genre", "erreur");
    h->addWidget(t);
    _colonneSection->addWidget(a);
  };
  // An empty service status raises no alert; a non-empty one other than "Running", such as
  // "Stopped", does. The alert does not prevent an installation from being started.
  if (!_etat->spooler.isEmpty() && _etat->spooler != QStringLiteral("Running"))
    alerte(QStringLiteral(
               "Le service d'impression de Windows est arrêté. MERUVA le redémarrera à l'installation."),
           "alerteSpooler");
  if (_etat->impressionProtegee)
    alerte(QStringLiteral(
               "Le « mode d'impression protégé » de Windows est activé : il refuse tout pilote tiers. "
               "Désactivez-le dans Paramètres > Bluetooth et appareils > Imprimantes."),
           "alerteProtege");
  // Remembers that a free port was offered. A printer plugged in but not installed gives an
  // install card, and the "no printer detected" message would contradict it.
  bool portLibre = false;
  for (const auto& p : _etat->ports)
    if (p.libre && p.genre != QStringLiteral("bureau")) {
      _colonneSection->addWidget(cartePort(p));
      portLibre = true;
    }
  for (const auto& i : _etat->installees) _colonneSection->addWidget(carteImprimante(i));
  if (_etat->installees.empty() && !portLibre) {
    auto* aucune =
        libelle::enveloppe(QStringLiteral("Aucune imprimante USB détectée. Branchez le câble, allumez "
                                          "l'imprimante, puis touchez « Rechercher »."),
                           _section, "discret");
    aucune->setObjectName(QStringLiteral("aucuneImprimanteUsb"));
    _colonneSection->addWidget(aucune);
  }
  auto* ajouter = boutonIconeImp(QStringLiteral("Ajouter une BrivexPrinter (reçus, étiquettes, A4/A5)"),
                                 IconeImprimante::ajouter, "primaire", _section);
  ajouter->setObjectName(QStringLiteral("boutonAjouter"));
  ajouter->setEnabled(_occupe.isEmpty());
  // The empty port lets the dialog preselect the first usable one; the button on a port card
  // passes its own port instead.
  connect(ajouter, &QPushButton::clicked, this,
          [this] { lancerTache(_ajouter(QString()), QStringLiteral("ajout d'imprimante")); });
  _colonneSection->addWidget(ajouter, 0, Qt::AlignLeft);
}

// Card for a free port, with an install button that is active only when no other action is
// running.
QWidget* PrinterServicesScreen::cartePort(const PortUsb& p) {
  const auto c =
      cartePortImpression(_section, p.port, IconeImprimante::imprimante,
                          contientUnknown(p) ? QStringLiteral("Imprimante branchée, non installée")
                                             : QStringLiteral("Port d'imprimante libre"),
                          QStringLiteral("Port ") + p.port, QStringLiteral("Installer"), _occupe.isEmpty());
  connect(c.installer, &QPushButton::clicked, this,
          [this, port = p.port] { lancerTache(_ajouter(port), QStringLiteral("ajout d'imprimante")); });
  return c.carte;
}

// Card for an installed printer. The remove button is wired for every card; test, usage and label
// actions need a recognised model and are added only when there is one.
QWidget* PrinterServicesScreen::carteImprimante(const ImprimanteBrivex& i) {
  const auto m = i.modele();
  const IconeImprimante icone = m && m->etiquette    ? IconeImprimante::qr
                                : m && m->pleinePage ? IconeImprimante::document
                                                     : IconeImprimante::recu;
  QString ligne = (m ? m->libelle + QStringLiteral(" · ") : QString()) + QStringLiteral("port ") + i.port;
  // An unset choice is an empty string, so without this test a nameless printer would equal it and
  // be marked as used. The three checks are independent: one printer can serve several usages and
  // then shows several mentions.
  if (!i.nom.isEmpty()) {
    if (ImprimantesChoisies::recu() == i.nom) ligne += QStringLiteral(" · utilisée pour les reçus");
    if (ImprimantesChoisies::etiquette() == i.nom) ligne += QStringLiteral(" · utilisée pour les étiquettes");
    if (ImprimantesChoisies::document() == i.nom) ligne += QStringLiteral(" · utilisée pour les documents");
  }
  const auto c =
      carteImprimanteImpression(_section, i.nom, icone, TeinteIcone::vert, ligne, _occupe.isEmpty());
  auto* carte = c.carte;
  auto* col = c.colonne;
  connect(c.retirer, &QToolButton::clicked, this,
          [this, nom = i.nom] { lancerTache(_supprimerWin(nom), QStringLiteral("retrait d'imprimante")); });
  // Without a model there is no way to pick the right test or usage, so the card ends here with
  // its description and remove button.
  if (!m) return carte;

  auto* boutons = disposition::ligne(8);
  auto* test =
      boutonIconeImp(_occupe == QStringLiteral("test ") + i.nom ? QStringLiteral("Envoi…")
                                                                : QStringLiteral("Imprimer la page de test"),
                     IconeImprimante::imprimer, "secondaire", carte);
  test->setObjectName(QStringLiteral("boutonTest"));
  test->setEnabled(_occupe.isEmpty());
  const ModeleBrivex modele = *m;
  connect(test, &QPushButton::clicked, this,
          [this, modele] { lancerTache(_tester(modele), QStringLiteral("page de test")); });
  boutons->addWidget(test);
  // Computed when the card is drawn and captured by the handler, so the caption and the action
  // agree. _utiliser and _nePlusUtiliser both end with a redraw, which builds the button again
  // with the opposite role.
  const bool utilisee = choisiPour(usageDe(modele)) == i.nom;
  auto* usage = new QPushButton(utilisee ? QStringLiteral("Ne plus l'utiliser")
                                         : QString::fromUtf8(libelleUsageModele(usageDe(modele))),
                                carte);
  usage->setObjectName(QStringLiteral("boutonUsage"));
  usage->setProperty("role", utilisee ? "lien" : "secondaire");
  usage->setCursor(Qt::PointingHandCursor);
  connect(usage, &QPushButton::clicked, this, [this, modele, utilisee, nom = i.nom] {
    if (utilisee)
      _nePlusUtiliser(modele);
    else
      _utiliser(modele, nom);
  });
  boutons->addWidget(usage);
  boutons->addStretch();
  col->addLayout(boutons);
  // Advancing by one label and adjusting the gap make sense only for label models, so these
  // buttons go on a second row reserved for them.
  if (modele.etiquette) {
    boutons = disposition::ligne(8);
    auto* avancer = boutonIconeImp(_occupe == QStringLiteral("avance ") + i.nom
                                       ? QStringLiteral("Avance…")
                                       : QStringLiteral("Avancer d'une étiquette"),
                                   IconeImprimante::avancer, "secondaire", carte);
    avancer->setObjectName(QStringLiteral("boutonAvancer"));
    avancer->setEnabled(_occupe.isEmpty());
    connect(avancer, &QPushButton::clicked, this,
            [this, modele] { lancerTache(_avancerWin(modele), QStringLiteral("avance d'étiquette")); });
    boutons->addWidget(avancer);
    auto* reglage =
        boutonIconeImp(QStringLiteral("Réglage de l'avance"), IconeImprimante::reglage, "secondaire", carte);
    reglage->setObjectName(QStringLiteral("boutonReglage"));
    reglage->setEnabled(_occupe.isEmpty());
    connect(reglage, &QPushButton::clicked, this, [this, modele, nom = i.nom] {
      lancerTache(_reglerAvanceWin(modele, nom), QStringLiteral("réglage de l'avance"));
    });
    boutons->addWidget(reglage);
    boutons->addStretch();
    col->addLayout(boutons);
  }
  return carte;
}

// Runs a detection and replaces the previous result. The flag is set and drawn before the wait so
// that the progress bar appears and the search button is disabled meanwhile.
QCoro::Task<> PrinterServicesScreen::_rechercher() {
  QPointer<PrinterServicesScreen> self(this);
  _recherche = true;
  redessiner();
  EtatImprimantes e = co_await PrinterServices::detecter();
  if (!self) co_return;
  _etat = e;
  _recherche = false;
  // The block gets its new state before redessiner makes it visible, so it does not reappear with
  // old printers.
  _bloc->setEtat(e);
  redessiner();
}

QCoro::Task<> PrinterServicesScreen::_ajouter(QString portPropose) {
  QPointer<PrinterServicesScreen> self(this);
  // The dialog is built from the detected ports, so there is nothing to propose before a first
  // detection has finished.
  if (!_etat) co_return;
  const auto choix = co_await DialogueInstallation::demander(this, *_etat, portPropose);
  // Stops if the screen was closed or the dialog cancelled; no marker was set yet, so there is
  // nothing to release.
  if (!self || !choix) co_return;
  co_await _installer(choix->first, choix->second);
}

// Installs, selects the printer for its usage, detects again, then sends a test page. A failure
// stops the sequence before the selection, so the previously chosen printer remains in place.
QCoro::Task<> PrinterServicesScreen::_installer(ModeleBrivex modele, QString port) {
  QPointer<PrinterServicesScreen> self(this);
  // The bare model name matches neither the "test " nor the "avance " form, so this marker
  // disables the actions without changing a card's label.
  setOccupe(modele.nom());
  dire(QStringLiteral("Windows va demander votre autorisation : acceptez-la."));
  const QVariantMap r = co_await PrinterServices::installer(modele, port);
  if (!self) co_return;
  setOccupe({});
  if (!PrinterServices::vrai(r.value(QStringLiteral("ok")))) {
    const QString erreur = r.value(QStringLiteral("erreur")).toString();
    // The service's own message is preferred; the generic sentence is used only when it gave none.
    dire(erreur.isEmpty() ? QStringLiteral("Installation impossible.") : erreur, true);
    co_return;
  }
  // Done before the new detection so that the cards redrawn afterwards already show the printer as
  // in use.
  _utiliser(modele);
  // The port named here comes from the service's reply, not from the port that was requested.
  dire(modele.nom() + QStringLiteral(" installée sur ") + r.value(QStringLiteral("port")).toString() +
       QStringLiteral(" ✅ — elle apparaît dans toutes vos applications."));
  co_await _rechercher();
  if (!self) co_return;
  co_await _tester(modele);
}

void PrinterServicesScreen::_utiliser(const ModeleBrivex& modele, QString nom) {
  // An empty name falls back to the model's Windows name, which is the case right after an
  // installation; the cards pass the detected name instead.
  if (nom.isEmpty()) nom = modele.nom();
  switch (usageDe(modele)) {
    case UsageModele::etiquettes:
      ImprimantesChoisies::choisirEtiquette(nom);
      break;
    case UsageModele::documents:
      ImprimantesChoisies::choisirDocument(nom);
      break;
    case UsageModele::recus:
      ImprimantesChoisies::choisirRecu(nom);
      // For receipts, the ticket width follows the printer: if rouleauDe finds 58 for this name,
      // the 58 mm width is selected as well. When no roll width is found, the user's current width
      // is kept.
      if (const auto mm = ImprimantesChoisies::rouleauDe(nom)) LargeurTicket::choisir(LargeurTicket::de(*mm));
      break;
  }
  redessiner();
}

// Clears the choice for the model's usage, whichever printer holds it, by storing an empty name.
// The ticket width that _utiliser may have set is not reset.
void PrinterServicesScreen::_nePlusUtiliser(const ModeleBrivex& modele) {
  switch (usageDe(modele)) {
    case UsageModele::etiquettes:
      ImprimantesChoisies::choisirEtiquette(QString());
      break;
    case UsageModele::documents:
      ImprimantesChoisies::choisirDocument(QString());
      break;
    case UsageModele::recus:
      ImprimantesChoisies::choisirRecu(QString());
      break;
  }
  redessiner();
}

// The model is taken by value because setOccupe rebuilds the cards at once, including the button
// whose handler supplied it.
QCoro::Task<> PrinterServicesScreen::_tester(ModeleBrivex modele) {
  QPointer<PrinterServicesScreen> self(this);
  const QString nom = modele.nom();
  setOccupe(QStringLiteral("test ") + nom);
  // Full-page models print a test document with a page format and have their own closing step;
  // receipt and label models go through the printer service and _conclureTest.
  if (modele.pleinePage) {
    const FormatPage format = FormatPage::de(nom);
    const QString erreur = co_await TestDocument::windows(nom, format);
    if (!self) co_return;
    setOccupe({});
    co_await TestDocument::conclure(this, erreur, format, nom);
    co_return;
  }
  const QVariantMap r = co_await PrinterServices::tester(modele);
  if (!self) co_return;
  setOccupe({});
  QString erreur;
  if (!PrinterServices::vrai(r.value(QStringLiteral("ok")))) {
    erreur = r.value(QStringLiteral("erreur")).toString();
    // _conclureTest reads an empty error as success, so a failure that came without a message must
    // be given one here, or the user would be asked whether the page came out.
    if (erreur.isEmpty()) erreur = QStringLiteral("Le test n'a pas pu partir.");
  }
  co_await _conclureTest(erreur, modele, nom);
}

// A successful send does not prove that paper came out, so the user is asked. A send error is
// reported directly, without the question.
QCoro::Task<> PrinterServicesScreen::_conclureTest(QString erreur, ModeleBrivex modele, QString nom) {
  QPointer<PrinterServicesScreen> self(this);
  if (!erreur.isEmpty()) {
    dire(erreur, true);
    co_return;
  }
  const QString question =
      modele.etiquette
          ? QStringLiteral("Une étiquette « ") + nom +
                QStringLiteral(
                    " » avec le code-barres 2026090100033 et le nom « Brivex Printer » vient "
                    "de partir. Est-elle bien sortie ?")
          : QStringLiteral("La page de présentation BrivexPrinter vient de partir. Est-elle bien sortie ?");
  std::vector<ChoixQuestion> choix;
  choix.push_back({QStringLiteral("non"), QStringLiteral("Non, rien"), "discret"});
  choix.push_back({QStringLiteral("oui"), QStringLiteral("Oui, elle est sortie"), "primaire"});
  const QString reponse = co_await poserQuestion(this, QStringLiteral("dialogueVerdictTest"),
                                                 QStringLiteral("Page de test"), question, std::move(choix));
  // An empty answer means that neither button was chosen; nothing is then shown, neither success
  // nor advice.
  if (!self || reponse.isEmpty()) co_return;
  if (reponse == QStringLiteral("oui")) {
    dire(QStringLiteral("Parfait : ") + nom + QStringLiteral(" est prête."));
  } else if (modele.etiquette) {
    dire(QStringLiteral(
             "Vérifiez que le rouleau d'étiquettes est chargé face thermique vers la tête, et que "
             "l'imprimante est en mode étiquettes (détection de l'espace entre étiquettes), puis relancez "
             "le test."),
         true);
  } else {
    dire(QStringLiteral(
             "Vérifiez le papier (face thermique vers la tête), le câble et l'alimentation, puis relancez "
             "le test."),
         true);
  }
}

QCoro::Task<> PrinterServicesScreen::_reglerAvanceWin(ModeleBrivex modele, QString nom) {
  QPointer<PrinterServicesScreen> self(this);
  const auto format = ImprimantesChoisies::formatDe(modele.nom());
  // Falls back to 0 when no format is known for the model; the pitch displayed is then just the
  // gap. The height is looked up by model name, the gap by the printer's own name.
  const double hauteur = format ? format->second : 0;
  const auto ecart = co_await FeuilleAvance::demander(this, nom, hauteur, ImprimantesChoisies::ecartDe(nom));
  if (!ecart) co_return;
  // Stored before the check on the screen because it uses no member: an accepted setting is kept
  // even if the screen was closed in the meantime. Only the redraw and the message need the
  // screen.
  ImprimantesChoisies::reglerEcart(nom, *ecart);
  if (!self) co_return;
  redessiner();
  dire(QStringLiteral("Réglage enregistré : pas de ") + montants::formatQuantiteFr(hauteur + *ecart) +
       QStringLiteral(" mm."));
}

QCoro::Task<> PrinterServicesScreen::_avancerWin(ModeleBrivex modele) {
  QPointer<PrinterServicesScreen> self(this);
  const QString nom = modele.nom();
  setOccupe(QStringLiteral("avance ") + nom);
  // The gap is read at the time of the click, so a setting just saved by _reglerAvanceWin applies
  // to the next advance.
  const QVariantMap r = co_await PrinterServices::avancerEtiquette(modele, ImprimantesChoisies::ecartDe(nom));
  if (!self) co_return;
  setOccupe({});
  if (PrinterServices::vrai(r.value(QStringLiteral("ok")))) {
    // Shows the distance reported by the service instead of computing it again here.
    dire(QStringLiteral("Papier avancé de ") + r.value(QStringLiteral("mm")).toString() +
         QStringLiteral(" mm, soit une étiquette."));
    co_return;
  }
  const QString erreur = r.value(QStringLiteral("erreur")).toString();
  dire(erreur.isEmpty() ? QStringLiteral("Avance impossible.") : erreur, true);
}

// The marker is set before the confirmation is asked, so the other actions stay disabled from the
// question until the removal ends.
QCoro::Task<> PrinterServicesScreen::_supprimerWin(QString nom) {
  QPointer<PrinterServicesScreen> self(this);
  setOccupe(QStringLiteral("suppression ") + nom);
  const bool retiree = co_await confirmerEtSupprimerImprimante(this, nom);
  if (!self) co_return;
  setOccupe({});
  // Detects again only after an actual removal; when the function reports none, the current list
  // is still valid and clearing the marker has already redrawn it.
  if (retiree) co_await _rechercher();
}
