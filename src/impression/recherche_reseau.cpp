/*
 * Lets the user pick a printer found on the local network or typed by its IPv4 address. `choisir`
 * creates the dialog, queues the first search and waits for the dialog to close. The search and
 * the address query are coroutines that store their progress and results in members, and
 * `redessiner` turns the search state into what is shown. A list entry and a typed address both
 * end in `choisirImprimante`, which fills a shared slot that `choisir` reads afterwards. A
 * coroutine can resume after the dialog has gone, so it checks a guarded pointer before touching
 * members.
 */
#include "impression/recherche_reseau.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/taches.h"
#include "impression/dialogue_imprimantes.h"
#include "impression/icones_imprimantes.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/saisie.h"
#include "ui/surface.h"

namespace {}  // namespace

RechercheReseau::RechercheReseau(QWidget* parent)
    : QDialog(parent), _choix(std::make_shared<std::optional<ImprimanteReseau>>()) {
  setObjectName(QStringLiteral("RechercheReseau"));
  setWindowTitle(QStringLiteral("Imprimantes sur le réseau"));
  auto* racine = disposition::colonne(this, {20, 18, 20, 14}, 10);
  auto* titre = libelle::simple(QStringLiteral("Imprimantes sur le réseau"), this, "titre");
  racine->addWidget(titre);

  auto* defile = defilement::zone(this);
  auto* contenu = surface::fond(nullptr, "transparent");
  contenu->setFixedWidth(460);
  auto* col = disposition::colonne(contenu, {}, 10);

  // The order in which the three pages are added fixes the indexes `redessiner` uses: 0 searching,
  // 1 nothing found, 2 the list.
  _etats = new QStackedWidget(contenu);
  auto* enCours = new QWidget(_etats);
  auto* colCours = disposition::colonne(enCours, {});
  auto* t = libelle::enveloppe(
      QStringLiteral("Recherche sur votre Wi-Fi / réseau… L'imprimante doit être allumée et "
                     "reliée au même réseau que cet appareil."),
      enCours, "discret");
  t->setObjectName(QStringLiteral("texteRechercheEnCours"));
  colCours->addWidget(t);
  _barre = new QProgressBar(enCours);
  _barre->setObjectName(QStringLiteral("progressionRecherche"));
  _barre->setTextVisible(false);
  colCours->addWidget(_barre);
  colCours->addStretch();
  _etats->addWidget(enCours);

  auto* vide = libelle::enveloppe(
      QStringLiteral("Aucune imprimante trouvée. Vérifiez qu'elle est reliée au même réseau (son écran ou sa "
                     "page de configuration donne son adresse IP), ou saisissez l'adresse ci-dessous."),
      _etats, "discret");
  vide->setObjectName(QStringLiteral("texteAucuneImprimante"));
  vide->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  _etats->addWidget(vide);

  _liste = new QListWidget(_etats);
  _liste->setObjectName(QStringLiteral("listeImprimantesReseau"));
  _liste->setIconSize(QSize(28, 28));
  _liste->setSpacing(2);
  // The row carries its index in `_imprimantes`, not the printer itself, hence the range check
  // before it is used.
  connect(_liste, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    const int i = item->data(Qt::UserRole).toInt();
    if (i >= 0 && i < _imprimantes.size()) choisirImprimante(_imprimantes[i]);
  });
  // Relaying the click as an activation lets a single click choose a printer even where the
  // platform activates on a double click.
  connect(_liste, &QListWidget::itemClicked, _liste, &QListWidget::itemActivated);
  _etats->addWidget(_liste);
  _etats->setMinimumHeight(150);
  col->addWidget(_etats);

  // This variable hides the namespace of the same name. The initialiser still compiles because a
  // name before `::` is looked up among namespaces and types, not variables.
  auto* libelle = libelle::simple(QStringLiteral("Ou son adresse IP"), contenu, "sous-titre");
  col->addWidget(libelle);
  auto* ligne = new QHBoxLayout;
  _adresse = saisie::champ(contenu, QStringLiteral("champAdresse"), QStringLiteral("192.168.1.20"));
  // A hint for on-screen keyboards that filters nothing, so `_parAdresse` still has to check the
  // text.
  _adresse->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  libelle->setBuddy(_adresse);
  _ok = bouton::simple(QStringLiteral("OK"), contenu, "secondaire", QStringLiteral("boutonAdresse"));
  ligne->addWidget(_adresse, 1);
  ligne->addWidget(_ok);
  col->addLayout(ligne);
  _erreurAdresse = new QLabel(contenu);
  _erreurAdresse->setObjectName(QStringLiteral("erreurAdresse"));
  _erreurAdresse->setProperty("role", "erreur");
  _erreurAdresse->hide();
  col->addWidget(_erreurAdresse);
  col->addStretch();
  defile->setWidget(contenu);
  defile->setMinimumWidth(480);
  racine->addWidget(defile, 1);

  auto* actions = new QHBoxLayout;
  actions->addStretch();
  _encore = bouton::simple(QStringLiteral("Rechercher encore"), this, "secondaire",
                           QStringLiteral("rechercherEncore"));
  auto* fermer = bouton::simple(QStringLiteral("Fermer"), this, "discret", QStringLiteral("fermerRecherche"));
  actions->addWidget(_encore);
  actions->addWidget(fermer);
  racine->addLayout(actions);
  resize(520, 480);

  connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
  connect(_encore, &QPushButton::clicked, this,
          [this] { lancerTache(_rechercher(), QStringLiteral("recherche réseau")); });
  connect(_ok, &QPushButton::clicked, this,
          [this] { lancerTache(_parAdresse(), QStringLiteral("adresse réseau")); });
  // Enter goes through the button: `click` does nothing while `_ok` is disabled, so Enter cannot
  // start a second query while one is pending.
  connect(_adresse, &QLineEdit::returnPressed, _ok, &QPushButton::click);
  clavier::premierFocus(this, _adresse);
  clavier::retour(this);
  // Draws the state before any search: a busy bar, and "Rechercher encore" disabled until a search
  // has ended.
  redessiner();
}

QString RechercheReseau::sousTitre(const ImprimanteReseau& i) {
  QStringList parts{i.hote};
  if (i.parIpp) parts << QStringLiteral("IPP");
  if (i.port9100) parts << QStringLiteral("port 9100");
  if (!i.formatsBureau().isEmpty()) parts << i.formatsBureau().join(QLatin1Char('/'));
  if (i.pdfDirect()) parts << QStringLiteral("PDF direct");
  return parts.join(QStringLiteral(" · "));
}

// Works from `_termine`, `_progression` and `_imprimantes` alone, so it must be called again after
// a change to them.
void RechercheReseau::redessiner() {
  if (!_termine) {
    _etats->setCurrentIndex(0);
    if (_progression <= 0) {
      // An empty range turns the bar into a busy indicator until the first progress above zero
      // arrives.
      _barre->setRange(0, 0);
    } else {
      // Progress is a fraction and the bar counts in thousandths: 0.25 shows as 250.
      _barre->setRange(0, 1000);
      _barre->setValue(qRound(_progression * 1000));
    }
  } else if (_imprimantes.isEmpty()) {
    _etats->setCurrentIndex(1);
  } else {
    _etats->setCurrentIndex(2);
    // Rows are rebuilt from scratch so that their stored indexes match the current `_imprimantes`.
    _liste->clear();
    for (int i = 0; i < _imprimantes.size(); ++i) {
      auto* item = new QListWidgetItem(
          iconeImprimante(IconeImprimante::imprimante),
          _imprimantes[i].libelle() + QLatin1Char('\n') + sousTitre(_imprimantes[i]), _liste);
      item->setData(Qt::UserRole, i);
      item->setSizeHint(QSize(0, 52));
    }
  }
  _encore->setEnabled(_termine);
}

// The state is reset and redrawn before the wait, which disables "Rechercher encore" and so keeps
// searches from overlapping.
QCoro::Task<> RechercheReseau::_rechercher() {
  QPointer<RechercheReseau> self(this);
  _termine = false;
  _progression = 0;
  redessiner();
  const auto trouvees = co_await ImprimantesReseau::rechercher(suiviProgression());
  // `self` lives in the coroutine's frame and can be tested even when the dialog is destroyed. It
  // must come first, since `isVisible` already needs a live dialog. Results for a hidden dialog
  // are dropped.
  if (!self || !isVisible()) co_return;
  _imprimantes = trouvees;
  _termine = true;
  redessiner();
}

QCoro::Task<> RechercheReseau::_parAdresse() {
  QPointer<RechercheReseau> self(this);
  const QString adresse = _adresse->text().trimmed();
  if (!ImprimantesReseau::adresseIpv4(adresse)) {
    _erreurAdresse->setText(QStringLiteral("Adresse du type 192.168.1.20"));
    _erreurAdresse->show();
    co_return;
  }
  _erreurAdresse->clear();
  _erreurAdresse->hide();
  // Disabled for the whole query, and enabled again only once the dialog is known to be still
  // there.
  _ok->setEnabled(false);
  const auto r = co_await ImprimantesReseau::interroger(adresse);
  if (!self || !isVisible()) co_return;
  _ok->setEnabled(true);
  if (r) {
    choisirImprimante(*r);
    co_return;
  }
  // No answer does not refuse the address: it is returned as a printer with just its host and port
  // 9100 set.
  ImprimanteReseau brute;
  brute.hote = adresse;
  brute.port9100 = true;
  choisirImprimante(brute);
}

// The callback holds a guarded pointer rather than `this`, so a report that arrives after the
// dialog is hidden or destroyed does nothing.
ImprimantesReseau::Progression RechercheReseau::suiviProgression() {
  QPointer<RechercheReseau> self(this);
  return [self](double v) {
    if (!self || !self->isVisible()) return;
    self->_progression = v;
    self->redessiner();
  };
}

// The slot is filled before `accept`, because accepting is what lets `choisir` go on and read it.
void RechercheReseau::choisirImprimante(const ImprimanteReseau& i) {
  *_choix = i;
  accept();
}

QCoro::Task<std::optional<ImprimanteReseau>> RechercheReseau::choisir(QWidget* parent) {
  auto* d = new RechercheReseau(parent);
  // This copy shares the slot, so the choice can be read after the wait without touching `d`.
  auto choix = d->_choix;
  // The search starts once the dialog is shown, so that its reports reach it.
  QMetaObject::invokeMethod(
      d, [d] { lancerTache(d->_rechercher(), QStringLiteral("recherche réseau")); }, Qt::QueuedConnection);
  const int r = co_await attendreDialogue(d);
  if (r != QDialog::Accepted) co_return std::nullopt;
  co_return *choix;
}
