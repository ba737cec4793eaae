/*
 * Draws a card for each uninstalled USB port and each installed office printer, and runs their
 * installation, test and removal as coroutines started by button clicks. The cards are rebuilt
 * from the last detection and from one busy mark, which an operation sets before its long step and
 * clears afterwards; while it is set, the buttons that start another operation are disabled. USB
 * and network installations both end in the same follow-up: choose a document printer if there is
 * none, detect again, then print a test page. The widget can be destroyed during any wait, so the
 * coroutines hold a QPointer to it and check that before touching a member again.
 */
#include "impression/imprimantes_bureau.h"

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/taches.h"
#include "impression/bandeau_imprimantes.h"
#include "impression/dialogue_imprimantes.h"
#include "impression/elements_impression.h"
#include "impression/icones_imprimantes.h"
#include "impression/imprimantes_choisies.h"
#include "impression/printer_services.h"
#include "impression/recherche_reseau.h"
#include "impression/signaux_impression.h"
#include "impression/supprimer_imprimante.h"
#include "impression/test_document.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/surface.h"

namespace {
constexpr int kDureeBureauMs = 9000;

}  // namespace

// Builds the fixed parts once. The call to redessiner must stay last, since it uses the card
// column, the empty text and the network button.
BlocBureauWindows::BlocBureauWindows(EtatImprimantes etat, Redetection redetecter, QWidget* parent)
    : QWidget(parent), _etat(std::move(etat)), _redetecter(std::move(redetecter)) {
  setObjectName(QStringLiteral("BlocBureauWindows"));
  auto* col = disposition::colonne(this, {0, 12, 0, 0}, 8);
  auto* titre =
      libelle::enveloppe(QStringLiteral("Imprimantes de documents (A4, A5, A3)"), this, "sous-titre");
  QFont f = titre->font();
  f.setPixelSize(16);
  f.setWeight(QFont::Black);
  titre->setFont(f);
  col->addWidget(titre);
  col->addWidget(libelle::enveloppe(
      QStringLiteral("HP, Canon, Epson, Brother… en USB ou en réseau. L'imprimante choisie "
                     "pour les documents reçoit les factures A4, les proformas et les bons "
                     "directement, sans fenêtre."),
      this, "discret"));
  _cartes = surface::fond(this, "transparent");
  _colonneCartes = disposition::colonne(_cartes, {}, 8);
  col->addWidget(_cartes);
  _vide = libelle::enveloppe(
      QStringLiteral("Aucune imprimante de bureau sur ce poste. Branchez-la en USB puis « Rechercher », "
                     "ou ajoutez-la en réseau."),
      this, "discret");
  _vide->setObjectName(QStringLiteral("texteAucuneImprimanteBureau"));
  col->addWidget(_vide);
  _boutonReseau = new QPushButton(this);
  _boutonReseau->setObjectName(QStringLiteral("boutonReseau"));
  _boutonReseau->setProperty("role", "secondaire");
  _boutonReseau->setIcon(images::avecEcart(iconeImprimante(IconeImprimante::rechercheWifi), QSize(18, 18)));
  _boutonReseau->setIconSize(QSize(18 + images::kEcartIcone, 18));
  _boutonReseau->setCursor(Qt::PointingHandCursor);
  col->addWidget(_boutonReseau, 0, Qt::AlignLeft);
  connect(_boutonReseau, &QPushButton::clicked, this,
          [this] { lancerTache(_reseau(), QStringLiteral("imprimante réseau")); });
  // The chosen document printer is kept outside this widget, so the cards learn of a change
  // through this signal. With this as context, the connection ends with the widget.
  connect(&SignauxImpression::instance(), &SignauxImpression::documentChange, this, [this] { redessiner(); });
  redessiner();
}

// The busy mark is left alone: a detection that arrives during an installation redraws the cards
// with their buttons still disabled.
void BlocBureauWindows::setEtat(EtatImprimantes etat) {
  _etat = std::move(etat);
  redessiner();
}

// The mark is a USB port, a network host, "test " or "suppression " followed by a printer name, or
// empty when idle. Cards compare it with their own port or name to show progress, so a new form
// must match on both sides.
void BlocBureauWindows::setOccupe(const QString& marque) {
  _occupe = marque;
  redessiner();
}

QString BlocBureauWindows::titrePort(const PortUsb& p) {
  const QString appareil = p.nomAppareil();
  return (appareil.isEmpty() ? QStringLiteral("Imprimante ") + p.marque : appareil) +
         QStringLiteral(" — branchée, non installée");
}

// The trim serves a port with neither device name nor brand: "Imprimante " becomes "Imprimante".
// With the brand "X" the name is "Imprimante X".
QString BlocBureauWindows::nomPort(const PortUsb& p) {
  const QString appareil = p.nomAppareil();
  return appareil.isEmpty() ? (QStringLiteral("Imprimante ") + p.marque).trimmed() : appareil;
}

// Rebuilds each card instead of updating it, so no pointer to a card or its buttons may be kept
// across a call. Ports to install come first, then installed printers.
void BlocBureauWindows::redessiner() {
  // Out of the tree at once (a redraw may come from one of its own buttons), deleted later.
  for (auto* w : _cartes->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    // Only direct children are visited, as the widgets inside a card go with it. Losing its parent
    // also takes the card out of the layout, so old and new cards are never shown together.
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
  }
  const auto ports = _etat.bureauxAInstaller();
  const auto autres = _etat.autres();
  for (const auto& p : ports) _colonneCartes->addWidget(carteUsb(p));
  for (const auto& w : autres) _colonneCartes->addWidget(_carte(w));
  // Shown only when there is neither a port to install nor an installed printer.
  _vide->setVisible(ports.empty() && autres.empty());
  _boutonReseau->setText(_occupe.contains(QLatin1Char('.'))
                             ? QStringLiteral("Installation…")
                             : QStringLiteral("Ajouter une imprimante réseau (Wi-Fi ou câble)"));
  _boutonReseau->setEnabled(_occupe.isEmpty());
}

QWidget* BlocBureauWindows::carteUsb(const PortUsb& p) {
  // Only the card whose port equals the busy mark reads "Installation…", but any mark disables the
  // button on all of them.
  const auto c = cartePortImpression(
      _cartes, p.port, IconeImprimante::imprimanteBarree, titrePort(p),
      QStringLiteral("Port ") + p.port + (p.marque.isEmpty() ? QString() : QStringLiteral(" · ") + p.marque),
      _occupe == p.port ? QStringLiteral("Installation…") : QStringLiteral("Installer"), _occupe.isEmpty());
  c.sousTitre->setObjectName(QStringLiteral("sousTitrePort"));
  c.installer->setCursor(Qt::PointingHandCursor);
  // The port is captured by value: p refers to an element of a list local to redessiner, gone by
  // the time of the click.
  connect(c.installer, &QPushButton::clicked, this,
          [this, p] { lancerTache(_installerUsb(p), QStringLiteral("installation USB")); });
  return c.carte;
}

QWidget* BlocBureauWindows::_carte(const ImprimanteWindows& w) {
  // An empty choice means that no document printer is set; without the first test, a printer with
  // an empty name would match it.
  const bool document = !w.nom.isEmpty() && ImprimantesChoisies::document() == w.nom;
  QStringList parts;
  if (!w.pilote.isEmpty()) parts << w.pilote;
  // The network address is preferred to the port. A printer with driver "P", no address and port
  // "USB001", chosen for documents, reads "P · USB001 · utilisée pour les documents".
  const QString ou = w.adresse.isEmpty() ? w.port : w.adresse;
  if (!ou.isEmpty()) parts << ou;
  if (document) parts << QStringLiteral("utilisée pour les documents");
  const auto c = carteImprimanteImpression(_cartes, w.nom,
                                           w.reseau ? IconeImprimante::wifi : IconeImprimante::imprimante,
                                           document ? TeinteIcone::vert : TeinteIcone::discret,
                                           parts.join(QStringLiteral(" · ")), _occupe.isEmpty());
  auto* carte = c.carte;
  connect(c.retirer, &QToolButton::clicked, this,
          [this, nom = w.nom] { lancerTache(_supprimer(nom), QStringLiteral("retrait d'imprimante")); });

  auto* boutons = disposition::ligne(8);
  // Must be spelled like the mark set in _tester, or the button would not show that its page is
  // being sent.
  auto* test = new QPushButton(_occupe == QStringLiteral("test ") + w.nom
                                   ? QStringLiteral("Envoi…")
                                   : QStringLiteral("Page de test (A4, A5, A3)"),
                               carte);
  test->setObjectName(QStringLiteral("boutonTest"));
  test->setProperty("role", "secondaire");
  test->setIcon(images::avecEcart(iconeImprimante(IconeImprimante::imprimer), QSize(16, 16)));
  test->setIconSize(QSize(16 + images::kEcartIcone, 16));
  test->setEnabled(_occupe.isEmpty());
  // No format is passed, which makes _tester ask for one; the test after an installation passes A4
  // instead.
  connect(test, &QPushButton::clicked, this, [this, nom = w.nom, pilote = w.pilote] {
    lancerTache(_tester(nom, pilote, std::nullopt), QStringLiteral("page de test"));
  });
  boutons->addWidget(test);
  auto* usage = new QPushButton(
      document ? QStringLiteral("Ne plus l'utiliser") : QStringLiteral("Utiliser pour les documents"), carte);
  usage->setObjectName(QStringLiteral("boutonUsage"));
  usage->setProperty("role", document ? "lien" : "secondaire");
  // Acts as a switch, with the state captured when the card was drawn: the printer in use is
  // cleared by choosing an empty name, another one is chosen by its own.
  connect(usage, &QPushButton::clicked, this,
          [document, nom = w.nom] { ImprimantesChoisies::choisirDocument(document ? QString() : nom); });
  boutons->addWidget(usage);
  boutons->addStretch();
  c.colonne->addLayout(boutons);
  return carte;
}

// The port is taken by value so that it lives in the coroutine's frame; the card and the lambda it
// came from may be deleted by a redraw during the waits.
QCoro::Task<> BlocBureauWindows::_installerUsb(PortUsb port) {
  QPointer<BlocBureauWindows> self(this);
  const QString nom = nomPort(port);
  auto* d = new QDialog(this);
  d->setObjectName(QStringLiteral("dialoguePilote"));
  d->setWindowTitle(QStringLiteral("Installer ") + nom);
  d->setMinimumWidth(460);
  auto* col = disposition::colonne(d, {24, 20, 24, 16}, 8);
  col->addWidget(libelle::enveloppe(QStringLiteral("Installer ") + nom, d, "titre"));
  col->addWidget(
      libelle::enveloppe(QStringLiteral("Port ") + port.port +
                             (port.marque.isEmpty() ? QString() : QStringLiteral(" · ") + port.marque),
                         d, "discret"));
  col->addWidget(libelle::enveloppe(QStringLiteral("Pilote"), d, "sous-titre"));
  struct ChoixPilote {
    const char* valeur;
    const char* titre;
    const char* explication;
  };
  // Static, so the click handler below can read it without capturing it. The first field is the
  // value passed on to the installation, the other two are shown to the user.
  static const ChoixPilote choix[] = {
      {"auto", "Automatique (recommandé)",
       "Le pilote du fabricant si Windows le connaît (il peut le chercher sur Windows Update, jusqu'à vingt "
       "secondes), sinon le pilote universel."},
      {"pcl6", "Pilote universel PCL6", "La plupart des laser HP, Canon, Brother, Kyocera."},
      {"ps", "Pilote universel PostScript", "Imprimantes et copieurs d'entreprise."},
  };
  auto* groupe = new QButtonGroup(d);
  // The index is also the button's id, which the click handler uses to find the driver. The bound
  // has to follow the number of entries in the table.
  for (int i = 0; i < 3; ++i) {
    auto* r = new QRadioButton(QString::fromUtf8(choix[i].titre), d);
    r->setObjectName(QStringLiteral("pilote_") + QString::fromLatin1(choix[i].valeur));
    r->setChecked(i == 0);
    groupe->addButton(r, i);
    col->addWidget(r);
    auto* e = libelle::enveloppe(QString::fromUtf8(choix[i].explication), d, "petit");
    e->setContentsMargins(26, 0, 0, 6);
    col->addWidget(e);
  }
  auto* installer = piedDialogueImpression(d, d, col, QStringLiteral("annulerPilote"),
                                           QStringLiteral("Installer"), QStringLiteral("installerPilote"));
  clavier::premierFocus(d, groupe->button(0));
  clavier::actionPrincipale(d, installer);
  clavier::retour(d);
  // Shared with the click handler, so that the choice can still be read once the dialog is gone.
  // It starts at "auto" because the signal reports clicks only, and the first button is checked by
  // code.
  auto choixPilote = std::make_shared<QString>(QStringLiteral("auto"));
  connect(groupe, &QButtonGroup::idClicked, d,
          [choixPilote](int id) { *choixPilote = QString::fromLatin1(choix[id].valeur); });
  const int code = co_await attendreDialogue(d);
  // Ends before anything is marked busy, so a cancelled dialog leaves the block as it was.
  if (code != QDialog::Accepted || !self) co_return;

  // Marked by port, which is what carteUsb compares with to label the card being installed.
  setOccupe(port.port);
  _dire(QStringLiteral("Windows va demander votre autorisation : acceptez-la."));
  const QVariantMap r = co_await PrinterServices::installerBureau(port.port, nom, *choixPilote);
  if (!self) co_return;
  co_await _apresInstallation(r);
}

QCoro::Task<> BlocBureauWindows::_reseau() {
  QPointer<BlocBureauWindows> self(this);
  const auto choisie = co_await RechercheReseau::choisir(this);
  // No choice means nothing to install, and the busy mark has not been set yet.
  if (!self || !choisie) co_return;
  setOccupe(choisie->hote);
  _dire(QStringLiteral("Windows va demander votre autorisation : acceptez-la."));
  const QVariantMap r = co_await PrinterServices::installerReseau(
      choisie->hote, choisie->libelle(), choisie->parIpp ? QStringLiteral("ipp") : QStringLiteral("raw"));
  if (!self) co_return;
  co_await _apresInstallation(r);
}

// The order of the tests decides when several flags are set: an answer with both "deja" and "ipp"
// true says the printer was already installed, since nothing was added. With no flag set, the
// universal driver is reported.
QString BlocBureauWindows::messageInstallation(const QVariantMap& r) {
  const QString nom = enTexte::valeur(r.value(QStringLiteral("imprimante")));
  const QString pilote = enTexte::valeur(r.value(QStringLiteral("pilote")));
  if (PrinterServices::vrai(r.value(QStringLiteral("deja"))))
    return nom + QStringLiteral(" était déjà installée.");
  if (PrinterServices::vrai(r.value(QStringLiteral("fabricant"))))
    return nom + QStringLiteral(" installée avec le pilote du fabricant (") + pilote + QStringLiteral(") ✅");
  if (PrinterServices::vrai(r.value(QStringLiteral("ipp"))))
    return nom + QStringLiteral(" installée en réseau, sans pilote (IPP) ✅");
  return nom + QStringLiteral(" installée avec le pilote universel de Windows (") + pilote +
         QStringLiteral(") ✅ — si la page de test sort mal, installez le pilote du fabricant.");
}

// Common end of both installations, entered with the busy mark still set; each path that finds the
// widget alive clears it. On failure the mark goes first, so the buttons work again while the
// error is shown.
QCoro::Task<> BlocBureauWindows::_apresInstallation(QVariantMap r) {
  QPointer<BlocBureauWindows> self(this);
  if (!PrinterServices::vrai(r.value(QStringLiteral("ok")))) {
    setOccupe({});
    const QString erreur = enTexte::valeur(r.value(QStringLiteral("erreur")));
    _dire(erreur.isEmpty() ? QStringLiteral("Installation impossible.") : erreur, true);
    co_return;
  }
  const QString nom = enTexte::valeur(r.value(QStringLiteral("imprimante")));
  const QString pilote = enTexte::valeur(r.value(QStringLiteral("pilote")));
  // The first printer installed takes the documents, and an earlier choice is never replaced. This
  // also holds for a printer that was already installed.
  if (ImprimantesChoisies::document().isEmpty()) ImprimantesChoisies::choisirDocument(nom);
  _dire(messageInstallation(r));
  // Still busy until the list is read again: the port is shown uninstalled till then, and a second
  // click on it would install the printer twice.
  if (_redetecter) co_await _redetecter();
  if (!self) co_return;
  setOccupe({});
  // The user may have left the screen during the detection; no test page is then printed.
  if (!isVisible()) co_return;
  co_await _tester(nom, pilote, FormatPage{FormatPage::a4});
}

// With a format it prints at once; without one it asks first, and giving up there ends the test.
QCoro::Task<> BlocBureauWindows::_tester(QString nom, QString pilote, std::optional<FormatPage> format) {
  QPointer<BlocBureauWindows> self(this);
  if (!format) {
    format = co_await TestDocument::choisirFormat(this);
    if (!self || !format) co_return;
  }
  // Set only after the format is known, so that cancelling the choice needs no cleanup.
  setOccupe(QStringLiteral("test ") + nom);
  const QString erreur = co_await TestDocument::windows(nom, *format, pilote);
  if (!self) co_return;
  // Cleared before the conclusion, which is awaited too, so the buttons do not stay disabled
  // during it.
  setOccupe({});
  // The last argument is true for drivers named like "Microsoft PCL6 Class Driver" and false for
  // "IPP Everywhere".
  co_await TestDocument::conclure(this, erreur, *format, nom,
                                  pilote.startsWith(QStringLiteral("Microsoft ")));
}

// The mark covers the confirmation as well, so no other operation starts from a disabled button
// meanwhile, and it is cleared whatever the outcome.
QCoro::Task<> BlocBureauWindows::_supprimer(QString nom) {
  QPointer<BlocBureauWindows> self(this);
  setOccupe(QStringLiteral("suppression ") + nom);
  const bool retiree = co_await confirmerEtSupprimerImprimante(this, nom);
  if (!self) co_return;
  setOccupe({});
  // The block does not edit its own list: the card goes away when a new detection comes in through
  // setEtat. The callback is tested because calling an empty std::function throws.
  if (retiree && _redetecter) co_await _redetecter();
}

void BlocBureauWindows::_dire(const QString& texte, bool erreur) {
  direImprimantes(this, texte, erreur, kDureeBureauMs);
}
