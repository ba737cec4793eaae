/*
 * Builds the sign-up screen, checks what was typed and carries the registration through to the
 * home page. The constructor lays out the card, whose fields and error labels are filed under
 * shared names in _champs and _erreurs; montrerErreurs and erreurChamp rely on those names. The
 * first showing starts a task that reads the device's identity and position and opens the
 * database. Submitting takes a snapshot of the form, sends it, asks for a code if the server wants
 * one, then saves the account. The screen can be destroyed while a request is pending, so the code
 * tests a QPointer before touching it again.
 */
#include "auth/register_form.h"

#include "guide/aide_flottant.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSysInfo>
#include <QVBoxLayout>

#include "auth/code_inscription_dialog.h"
#include "auth/email_verification_service.h"
#include "auth/position_service.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/minuterie.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/carte.h"
#include "ui/champ_telephone_whatsapp.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/fournisseur_theme.h"
#include "ui/icone_theme.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {
// Drawn on a 48-unit grid that is scaled to the size asked, so the pen width of 3.5 scales along
// with the shape. The slash is added when barre is true, which the password field uses while its
// text is hidden.
QIcon iconeOeilInscription(bool barre) {
  return iconeTheme([barre](QPainter& p, const QSizeF& taille, const QColor& couleur) {
    p.scale(taille.width() / 48, taille.height() / 48);
    p.setPen(QPen(couleur, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath oeil;
    oeil.moveTo(5, 24);
    oeil.quadTo(24, 6, 43, 24);
    oeil.quadTo(24, 42, 5, 24);
    p.drawPath(oeil);
    p.drawEllipse(QPointF(24, 24), 6, 6);
    if (barre) p.drawLine(QPointF(9, 40), QPointF(39, 8));
  });
}

// The logo on a disc of the page's surface, painted at each repaint so a theme switch (dark logo,
// light wordmark) reaches it.
class DisqueLogoInscription : public QLabel {
 public:
  DisqueLogoInscription(int diametre, QWidget* parent) : QLabel(parent), _diametre(diametre) {
    setMinimumHeight(diametre);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The disc is centred across the width. The half-pixel offset and the diameter less one keep
    // the one-pixel outline inside the widget and aligned on whole pixels.
    const QRectF disque((width() - _diametre) / 2.0 + 0.5, 0.5, _diametre - 1, _diametre - 1);
    p.setPen(QPen(theme::couleurs().separateur, 1));
    p.setBrush(theme::couleurs().surface);
    p.drawEllipse(disque);
    // The logo takes two thirds of the disc: 64 for a diameter of 96, and 53 for 80 because the
    // division is on integers.
    const int cote = _diametre * 64 / 96;
    const QPixmap logo = images::pixmap(QStringLiteral("assets/images/logomeruva.png"), QSize(cote, cote),
                                        devicePixelRatioF());
    // The pixmap is made for the screen's density, so its size in pixels may be larger than the
    // space it covers; centring needs the density-independent size.
    const QSizeF t = logo.deviceIndependentSize();
    p.drawPixmap(QPointF(disque.center().x() - t.width() / 2, disque.center().y() - t.height() / 2), logo);
  }

 private:
  int _diametre;
};

// A drop-down list whose arrow is drawn here: the form's style sheet hides the style's own.
class ListeInscription : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  // The base class paints first and the arrow goes on top, centred 16 pixels from the right edge.
  // A disabled list gets the palette's Mid colour instead.
  void paintEvent(QPaintEvent* e) override {
    QComboBox::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(isEnabled() ? theme::texteDiscret() : palette().color(QPalette::Mid), 1.8, Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin));
    const QPointF c(width() - 16, height() / 2.0);
    p.drawPolyline(QList<QPointF>{c + QPointF(-5, -2.5), c + QPointF(0, 2.5), c + QPointF(5, -2.5)});
  }
};

// The legal-notices line: a tap opens the page.
class LienMentionsInscription : public QLabel {
 public:
  using QLabel::QLabel;
  // May stay empty: the release handler tests it before calling.
  std::function<void()> surClic;

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    QLabel::mouseReleaseEvent(e);
    if (surClic) surClic();
  }
};
}  // namespace

// The order matters: construireCarte fills _champs and _boutonEnregistrer, so it must run before
// the keyboard helpers at the end receive them.
EcranInscription::EcranInscription(bool paysage, QWidget* parent) : QWidget(parent), _paysage(paysage) {
  setAutoFillBackground(true);
  auto* racine = disposition::colonne(this, {});
  auto* defilement = defilement::zone(this, QStringLiteral("defilementInscription"));
  defilement->viewport()->setAutoFillBackground(false);
  racine->addWidget(defilement);

  auto* contenu = new QWidget;
  contenu->setAutoFillBackground(false);
  auto* centre = disposition::ligne(contenu, {16, 24, 16, 24});
  auto* colonneWidget = new QWidget(contenu);
  colonneWidget->setMaximumWidth(460);
  auto* colonne = disposition::colonne(colonneWidget, {}, 10);
  centre->addStretch(1);
  // A stretch of 100 against 1 on each side gives the column nearly all the width of a narrow
  // window. Once it reaches its maximum of 460, the side stretches share the rest and keep it
  // centred.
  centre->addWidget(colonneWidget, 100);
  centre->addStretch(1);

  auto* logo = new DisqueLogoInscription(paysage ? 80 : 96, colonneWidget);
  logo->setObjectName(QStringLiteral("logoInscription"));
  colonne->addWidget(logo);

  if (paysage) {
    auto* titre = new QLabel(QStringLiteral("La solution ultime pour gérer votre entreprise efficacement!"),
                             colonneWidget);
    titre->setObjectName(QStringLiteral("titreInscription"));
    titre->setProperty("role", "accent");
    titre->setAlignment(Qt::AlignCenter);
    titre->setWordWrap(true);
    QFont f = titre->font();
    f.setPointSizeF(f.pointSizeF() * 1.2);
    f.setBold(true);
    titre->setFont(f);
    colonne->addWidget(titre);
  } else {
    auto* titre = libelle::simple(QStringLiteral("Créer votre compte"), colonneWidget, "accent",
                                  QStringLiteral("titreInscription"));
    titre->setAlignment(Qt::AlignCenter);
    QFont f = titre->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    titre->setFont(f);
    colonne->addWidget(titre);
    auto* sousTitre =
        new QLabel(QStringLiteral("La solution ultime pour gérer votre entreprise"), colonneWidget);
    sousTitre->setObjectName(QStringLiteral("sousTitreInscription"));
    sousTitre->setAlignment(Qt::AlignCenter);
    sousTitre->setWordWrap(true);
    sousTitre->setProperty("role", "discret");
    colonne->addWidget(sousTitre);
  }
  colonne->addSpacing(6);
  colonne->addWidget(construireCarte());
  colonne->addStretch(1);
  defilement->setWidget(contenu);

  clavier::premierFocus(this, _champs.value(QStringLiteral("nom")));
  clavier::actionPrincipale(this, _boutonEnregistrer);
  clavier::retour(this);
  // Only the landscape form watches the whole application for Enter; the destructor removes the
  // filter under the same condition.
  if (paysage) qApp->installEventFilter(this);
}

EcranInscription::~EcranInscription() {
  if (_paysage) qApp->removeEventFilter(this);
}

// The widget is created without a parent; it gets one when the caller adds it to the card's
// layout.
QWidget* EcranInscription::section(const QString& titre, const QString& symbole) {
  auto* w = new QWidget;
  auto* l = disposition::ligne(w, {0, 8, 0, 2}, 8);
  auto* icone = new QLabel(symbole, w);
  icone->setObjectName(QStringLiteral("iconeSection"));
  icone->setProperty("role", "accent");
  auto* texte = new QLabel(titre.toUpper(), w);
  texte->setObjectName(QStringLiteral("titreSection"));
  texte->setProperty("role", "accent");
  QFont f = texte->font();
  f.setBold(true);
  f.setLetterSpacing(QFont::PercentageSpacing, 106);
  f.setPointSizeF(f.pointSizeF() * 0.9);
  texte->setFont(f);
  auto* regle = surface::cadre(w, "separateur", QStringLiteral("regleSection"));
  regle->setFixedHeight(1);
  l->addWidget(icone);
  l->addWidget(texte);
  l->addWidget(regle, 1, Qt::AlignVCenter);
  return w;
}

// The label starts hidden and is filed under the field's name, where montrerErreurs and the
// handlers that clear errors look it up. It uses _carte as parent, so the card must exist first.
void EcranInscription::ajouterErreur(QVBoxLayout* l, const QString& nom) {
  auto* e = new QLabel(_carte);
  e->setObjectName(QStringLiteral("erreur_") + nom);
  e->setProperty("role", "erreur-champ");
  // Plain text keeps Qt from interpreting a message as markup.
  e->setTextFormat(Qt::PlainText);
  e->hide();
  l->addWidget(e);
  _erreurs.insert(nom, e);
}

// Adds the caption, the field and its error label from top to bottom, then registers the field in
// _champs. That registration is what lets construireCarte connect its error clearing and saisie
// read its text.
QLineEdit* EcranInscription::champTexte(QVBoxLayout* l, const QString& nom, const QString& libelle) {
  auto* lib = new QLabel(libelle, _carte);
  lib->setProperty("role", "discret");
  l->addWidget(lib);
  auto* champ = new QLineEdit(_carte);
  champ->setObjectName(QStringLiteral("champ_") + nom);
  champ->setAccessibleName(libelle);
  champ->setMinimumHeight(40);
  l->addWidget(champ);
  ajouterErreur(l, nom);
  _champs.insert(nom, champ);
  return champ;
}

// Lists are not put in _champs: the caller keeps the returned pointer, and montrerErreurs selects
// the two lists by name.
QComboBox* EcranInscription::liste(QVBoxLayout* l, const QString& nom, const QString& libelle,
                                   const QStringList& choix) {
  auto* lib = new QLabel(libelle, _carte);
  lib->setProperty("role", "discret");
  l->addWidget(lib);
  auto* c = new ListeInscription(_carte);
  c->setObjectName(QStringLiteral("champ_") + nom);
  c->addItems(choix);
  c->setPlaceholderText(libelle);
  // Adding items to an empty combo box selects the first one, so the selection is cleared
  // afterwards. The placeholder then shows, and saisie can tell that nothing was chosen.
  c->setCurrentIndex(-1);
  c->setMaxVisibleItems(12);
  c->setProperty("fleche", "propre");
  c->setMinimumHeight(40);
  l->addWidget(c);
  ajouterErreur(l, nom);
  // Connected after the selection is cleared, so the set-up itself does not trigger it. A later
  // choice removes the error from both the label and the list's border.
  connect(c, &QComboBox::currentIndexChanged, this, [this, nom, c] {
    _erreurs.value(nom)->hide();
    theme::marquer(c, "erreur", false);
  });
  return c;
}

QWidget* EcranInscription::construireCarte() {
  // Created without a parent because the constructor adds it to the column afterwards. It must be
  // assigned before the helpers below, which make their widgets children of _carte.
  _carte = carte::cadre(nullptr, QStringLiteral("carteInscription"));
  auto* l = disposition::colonne(_carte, {22, 16, 22, 20}, 4);

  l->addWidget(section(QStringLiteral("Identité"), QStringLiteral("☺")));
  champTexte(l, QStringLiteral("nom"), QStringLiteral("Nom et prénom"));
  l->addWidget(section(QStringLiteral("Entreprise"), QStringLiteral("⌂")));
  champTexte(l, QStringLiteral("entreprise"), QStringLiteral("Nom de l'entreprise"));
  champTexte(l, QStringLiteral("adresse"), QStringLiteral("Adresse"));
  l->addWidget(section(QStringLiteral("Activité"), QStringLiteral("⚙")));
  _devise = liste(l, QStringLiteral("devise"), QStringLiteral("Devise"), inscription::devises());
  _secteur = liste(l, QStringLiteral("secteur"), QStringLiteral("Secteur"), inscription::secteurs(_paysage));
  l->addWidget(section(QStringLiteral("Coordonnées & accès"), QStringLiteral("✉")));
  _whatsapp = new ChampTelephoneWhatsapp(QStringLiteral("Numéro WhatsApp"), _carte);
  l->addWidget(_whatsapp);
  // The phone widget reports each change, and the screen keeps the latest number, country code and
  // validity for saisie. Its error is not in _erreurs: the phone widget holds it itself.
  connect(_whatsapp, &ChampTelephoneWhatsapp::change, this,
          [this](const QString& numero, const QString& indicatif, const QString&, bool valide) {
            _telephone = numero;
            _codePays = indicatif;
            _telephoneValide = valide;
          });
  auto* email = champTexte(l, QStringLiteral("email"), QStringLiteral("Email"));
  email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  auto* mdp = champTexte(l, QStringLiteral("mdp"), QStringLiteral("Mot de passe"));
  mdp->setEchoMode(QLineEdit::Password);
  auto* oeil = mdp->addAction(iconeOeilInscription(true), QLineEdit::TrailingPosition);
  oeil->setObjectName(QStringLiteral("afficherMotDePasse"));
  oeil->setToolTip(QStringLiteral("Afficher le mot de passe"));
  // The mode read before the switch decides everything: if the text was hidden, it becomes
  // visible, the slash goes and the tooltip offers to hide it. Otherwise the reverse happens.
  connect(oeil, &QAction::triggered, this, [mdp, oeil] {
    const bool montre = mdp->echoMode() == QLineEdit::Password;
    mdp->setEchoMode(montre ? QLineEdit::Normal : QLineEdit::Password);
    oeil->setIcon(iconeOeilInscription(!montre));
    oeil->setToolTip(montre ? QStringLiteral("Masquer le mot de passe")
                            : QStringLiteral("Afficher le mot de passe"));
  });
  // Runs once the text fields are all registered; one added to _champs after this loop would keep
  // its error while being edited. textEdited fires for the user's typing and not for setText.
  for (auto it = _champs.cbegin(); it != _champs.cend(); ++it) {
    const QString nom = it.key();
    connect(it.value(), &QLineEdit::textEdited, this, [this, nom, champ = it.value()] {
      _erreurs.value(nom)->hide();
      theme::marquer(champ, "erreur", false);
    });
  }

  l->addSpacing(14);
  _boutonEnregistrer = bouton::regle(new BoutonOccupe(QStringLiteral("S'enregistrer"), _carte), "primaire",
                                     QStringLiteral("boutonEnregistrer"), 50);
  _boutonEnregistrer->setCursor(Qt::PointingHandCursor);
  connect(_boutonEnregistrer, &QPushButton::clicked, this, [this] { submit(); });
  l->addWidget(_boutonEnregistrer);

  auto* mentions = new LienMentionsInscription(
      QStringLiteral("En cliquant sur S'enregistrer, j'accepte les conditions d'utilisation et la politique "
                     "de confidentialité disponibles ici."),
      _carte);
  mentions->setObjectName(QStringLiteral("mentionsLegales"));
  mentions->setProperty("role", "accent");
  mentions->setWordWrap(true);
  mentions->setAlignment(Qt::AlignCenter);
  mentions->setCursor(Qt::PointingHandCursor);
  mentions->surClic = [] { inscription::ouvrirMentionsLegales(); };
  QFont petite = mentions->font();
  petite.setPointSizeF(petite.pointSizeF() * 0.85);
  mentions->setFont(petite);
  l->addSpacing(6);
  l->addWidget(mentions);

  auto* ou = disposition::ligne(nullptr, {0, 10, 0, 10});
  auto* r1 = surface::cadre(_carte, "separateur", QStringLiteral("regleSection"));
  r1->setFixedHeight(1);
  auto* r2 = surface::cadre(_carte, "separateur", QStringLiteral("regleSection"));
  r2->setFixedHeight(1);
  auto* mot = libelle::simple(QStringLiteral("ou"), _carte, "discret");
  ou->addWidget(r1, 1, Qt::AlignVCenter);
  ou->addWidget(mot);
  ou->addWidget(r2, 1, Qt::AlignVCenter);
  l->addLayout(ou);

  auto* connexion = bouton::simple(QStringLiteral("Se connecter"), _carte, "secondaire",
                                   QStringLiteral("boutonSeConnecter"), 46);
  connexion->setCursor(Qt::PointingHandCursor);
  connect(connexion, &QPushButton::clicked, this, [this] { versConnexion(); });
  l->addWidget(connexion);
  return _carte;
}

// Tests isHidden rather than isVisible, so an error counts even while the screen itself is not
// shown. An unknown name, or a field without an error, gives an empty text.
QString EcranInscription::erreurChamp(const QString& champ) const {
  if (champ == QLatin1String("telephone")) return _whatsapp->erreur();
  auto* e = _erreurs.value(champ);
  return e && !e->isHidden() ? e->text() : QString();
}

// Copies the form's present state into a value, so a submission keeps working on the same data if
// the fields change or the screen goes away.
inscription::Saisie EcranInscription::saisie() const {
  inscription::Saisie s;
  s.nom = _champs.value(QStringLiteral("nom"))->text();
  s.entreprise = _champs.value(QStringLiteral("entreprise"))->text();
  s.adresse = _champs.value(QStringLiteral("adresse"))->text();
  s.email = _champs.value(QStringLiteral("email"))->text();
  s.motDePasse = _champs.value(QStringLiteral("mdp"))->text();
  // An index of -1 means no choice, passed on as an empty text.
  s.devise = _devise->currentIndex() >= 0 ? _devise->currentText() : QString();
  s.secteur = _secteur->currentIndex() >= 0 ? _secteur->currentText() : QString();
  s.telephone = _telephone;
  s.codePays = _codePays;
  s.telephoneValide = _telephoneValide;
  s.deviceId = _deviceId;
  s.deviceName = _deviceName;
  return s;
}

// Goes through every registered label, not just the names in error: a field absent from the map
// gets an empty text, which hides its label and clears its mark. One call therefore replaces the
// result of the previous check.
void EcranInscription::montrerErreurs(const QMap<QString, QString>& erreurs) {
  for (auto it = _erreurs.cbegin(); it != _erreurs.cend(); ++it) {
    const QString texte = erreurs.value(it.key());
    it.value()->setText(texte);
    it.value()->setVisible(!texte.isEmpty());
    QWidget* champ = it.key() == QLatin1String("devise")    ? static_cast<QWidget*>(_devise)
                     : it.key() == QLatin1String("secteur") ? static_cast<QWidget*>(_secteur)
                                                            : _champs.value(it.key());
    theme::marquer(champ, "erreur", !texte.isEmpty());
  }
}

// Keeps the flag and the button's busy look in step; the flag is what _submitForm and the Enter
// filter test to refuse a second submission.
void EcranInscription::setEnvoi(bool envoi) {
  _enEnvoi = envoi;
  _boutonEnregistrer->setOccupe(envoi);
}

void EcranInscription::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A widget receives a show event each time it reappears, but the opening task must start only
  // once per screen.
  if (_ouvert) return;
  _ouvert = true;
  lancerTache(checkAndCreateLoginTable(), QStringLiteral("Ouverture de l'inscription"));
}

void EcranInscription::getDeviceUniqueId() {
  _deviceId = QString::fromUtf8(QSysInfo::machineUniqueId());
  _deviceName = QSysInfo::machineHostName();
}

// The identity is read before the first wait, so it is stored at once. After the waits only shared
// services are used and no member of this screen, which may have closed by then.
QCoro::Task<> EcranInscription::checkAndCreateLoginTable() {
  QPointer<EcranInscription> self(this);
  getDeviceUniqueId();
  auto& position = LocationService::instance();
  if (co_await position.getCurrentLocation()) {
    auto& prefs = PreferencesStore::instance();
    // Six decimals in fixed notation: 48.5 is stored as "48.500000". Without a position, the
    // stored coordinates are left as they were.
    prefs.setString(QStringLiteral("latitude"), QString::number(position.latitude().value_or(0.0), 'f', 6));
    prefs.setString(QStringLiteral("longitude"), QString::number(position.longitude().value_or(0.0), 'f', 6));
  } else {
    qInfo().noquote() << QStringLiteral("Impossible d'obtenir la position");
  }
  co_await DatabaseService::instance().database();
}

// Makes Enter submit the landscape form. Each test passes the event on untouched when the key
// belongs elsewhere, such as another window, a dialog, an open popup or another page of the
// navigator.
bool EcranInscription::eventFilter(QObject* o, QEvent* e) {
  if (e->type() != QEvent::KeyPress || !o->isWidgetType()) return QWidget::eventFilter(o, e);
  auto* k = static_cast<QKeyEvent*>(e);
  if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return QWidget::eventFilter(o, e);
  // The application filter sees the event once per widget it travels through: act on its target only.
  auto* cible = static_cast<QWidget*>(o);
  if (cible->window() != window() || !cible->isVisible()) return QWidget::eventFilter(o, e);
  // With a focused widget, only the event addressed to it counts; without one, the first visible
  // widget of this window to receive it is accepted.
  if (QApplication::focusWidget() && cible != QApplication::focusWidget()) return QWidget::eventFilter(o, e);
  if (!isVisible() || _enEnvoi || QApplication::activeModalWidget() || QApplication::activePopupWidget())
    return QWidget::eventFilter(o, e);
  auto* nav = Navigateur::de(this);
  // A page can stay alive inside the navigator while another is current; it must not submit then.
  if (nav && nav->isAncestorOf(this) && nav->courant() != this) return QWidget::eventFilter(o, e);
  submit();
  // Returning true consumes the key, so the widget does not act on it as well.
  return true;
}

void EcranInscription::submit() { lancerTache(_submitForm(), QStringLiteral("Inscription")); }

// Runs from validation to the home page as one coroutine. Failures raised inside the try end in
// echec; plain refusals show a message and release the button.
QCoro::Task<> EcranInscription::_submitForm() {
  if (_enEnvoi) co_return;
  const inscription::Saisie s = saisie();
  const auto erreurs = inscription::verifier(s);
  montrerErreurs(erreurs);
  // The phone is checked even when other fields are wrong, so that all the errors appear together.
  const QString erreurTel = _whatsapp->valider();
  if (!erreurs.isEmpty() || !erreurTel.isEmpty()) co_return;
  if (!inscription::telephoneAccepte(s)) {
    BarreMessage::montrer(
        this, QStringLiteral("Numéro WhatsApp invalide. Choisissez le pays et saisissez un numéro correct."),
        4000, theme::kOrangeAvertissement);
    co_return;
  }
  QPointer<EcranInscription> self(this);
  // Read before the first wait, because members cannot be reached once the screen is gone.
  const bool portrait = !_paysage;
  setEnvoi(true);
  try {
    inscription::Resultat res = co_await inscription::envoyer(s);
    // A code that reached the address and was typed back confirms it: no second check right after.
    bool emailConfirme = false;
    if (res.issue == inscription::Issue::CodeRequis) {
      // Must be read now: res.reponse is replaced below by the answer to the code.
      emailConfirme = res.reponse.value(QStringLiteral("email")).toBool();
      if (!self) co_return;
      const auto verifie = co_await CodeInscriptionDialog::ouvrir(this, res.reponse);
      // The screen may have closed while the code dialog was open, so it is tested again before
      // the button is touched.
      if (!self) co_return;
      // No answer from the dialog ends the attempt quietly: the form keeps its contents and can be
      // sent again.
      if (!verifie) {
        setEnvoi(false);
        co_return;
      }
      // From here a confirmed code follows the same path as an immediate acceptance, with the
      // dialog's answer in place of the first.
      res.issue = inscription::Issue::Acceptee;
      res.reponse = *verifie;
    }
    switch (res.issue) {
      case inscription::Issue::ErreurHttp:
        if (self) BarreMessage::montrer(this, QStringLiteral("Erreur d'inscription"), 4000);
        break;
      case inscription::Issue::Refusee:
        if (self) BarreMessage::montrer(this, res.message, 4000);
        break;
      case inscription::Issue::Echec:
        // Thrown to reach the catch below, so this outcome gets the same details sheet as an
        // exception.
        throw ErreurMeruva(res.message);
      case inscription::Issue::Acceptee: {
        // Done without testing self: the server has accepted the account, so it is saved even if
        // the screen has closed. For the same reason it uses the local portrait and not a member.
        co_await inscription::enregistrerCompte(res.reponse, portrait);
        if (emailConfirme) EmailVerificationService::enregistrerVerifie(true, {});
        // Started without waiting for it, so the move to the home page is not held up. The pointer
        // passed is null when the screen no longer exists.
        lancerTache(inscription::synchroniserCategories(self.data()), QStringLiteral("Catégories"));
        Avis::succes(QStringLiteral("Connexion réussie"), 3500);
        if (!self) co_return;
        if (auto* nav = Navigateur::de(this)) nav->replaceAll(QStringLiteral("HomeScreen"));
        // Leaves without setEnvoi(false): the button stays busy, which prevents another submission
        // from this page.
        co_return;
      }
      // Not reached in practice, since this case has already become Acceptee or left the
      // coroutine; it keeps the switch complete.
      case inscription::Issue::CodeRequis:
        break;
    }
  } catch (const std::exception& e) {
    if (self) echec(s, texteErreur(e));
  }
  // Reached after a refusal, an HTTP error or a caught exception, to make the form usable again.
  if (self) setEnvoi(false);
}

void EcranInscription::echec(const inscription::Saisie& s, const QString& erreur) {
  BarreMessage::montrer(this, QStringLiteral("Inscription non prise en compte"), 4000);
  ouvrirDetails(s, erreur);
  // One per failure, as each failure says it again; dies with the screen.
  auto* suite = new Minuterie(this);
  connect(suite, &Minuterie::ecoulee, this, [this, suite] {
    BarreMessage::montrer(this, QStringLiteral("Erreur de traitement"), 4000);
    suite->deleteLater();
  });
  // Starts after the same nominal 4000 ms as the first message, so the second follows it instead
  // of covering it.
  suite->demarrer(horloge::delaiMs(4000));
}

// Shows a sheet against the bottom of the window, recalling what was entered; the password is not
// among the lines shown.
void EcranInscription::ouvrirDetails(const inscription::Saisie& s, const QString& erreur) {
  auto* feuille = new QDialog(window());
  feuille->setObjectName(QStringLiteral("detailsInscription"));
  // The sheet is allocated on the heap and outlives this function, so closing it must also free
  // it.
  feuille->setAttribute(Qt::WA_DeleteOnClose);
  feuille->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  feuille->setProperty("role", "feuille");
  auto* l = disposition::colonne(feuille, {24, 20, 24, 18}, 8);
  // Returns the label so that the caller can style it further, as the title and the error line do.
  auto ajouter = [&](const QString& texte, const QString& nom) {
    auto* lbl = libelle::enveloppe(texte, feuille, {}, nom);
    l->addWidget(lbl);
    return lbl;
  };
  auto* titre = ajouter(QStringLiteral("Echec de Création de compte, vérifiez votre connexion internet, puis "
                                       "réessayez\nDétails de utilisateur"),
                        QStringLiteral("titreDetails"));
  QFont f = titre->font();
  f.setPointSizeF(f.pointSizeF() * 1.25);
  f.setBold(true);
  titre->setFont(f);
  // The error text itself appears only in the landscape form.
  if (_paysage) ajouter(erreur, QStringLiteral("erreurDetails"))->setProperty("role", "erreur");
  ajouter(QStringLiteral("Nom : ") + s.nom, QStringLiteral("detailNom"));
  ajouter(QStringLiteral("Nom utilisateur : ") + s.email, QStringLiteral("detailEmail"));
  ajouter(QStringLiteral("Entreprise : ") + s.entreprise, QStringLiteral("detailEntreprise"));
  ajouter(QStringLiteral("Adresse : ") + s.adresse, QStringLiteral("detailAdresse"));
  ajouter(QStringLiteral("Téléphone : ") + s.telephone, QStringLiteral("detailTelephone"));
  ajouter(QStringLiteral("Devise sélectionnée : ") +
              (s.devise.isEmpty() ? QStringLiteral("Non définie") : s.devise),
          QStringLiteral("detailDevise"));
  auto* fermer =
      bouton::simple(QStringLiteral("Fermer"), feuille, "primaire", QStringLiteral("fermerDetails"));
  connect(fermer, &QPushButton::clicked, feuille, &QDialog::close);
  l->addSpacing(6);
  l->addWidget(fermer);
  const QWidget* fen = window();
  const int largeur = std::min(fen->width(), 560);
  // The width is fixed before the height is measured, because the height of wrapped text depends
  // on it. In a window 1200 wide the sheet is 560 wide and starts at x = 320; in one 400 wide it
  // fills the width. The height is capped at the window's.
  feuille->setFixedWidth(largeur);
  feuille->adjustSize();
  const int hauteur = std::min(feuille->sizeHint().height(), fen->height());
  feuille->resize(largeur, hauteur);
  // A top-level dialog is placed in screen coordinates, hence mapToGlobal.
  feuille->move(fen->mapToGlobal(QPoint((fen->width() - largeur) / 2, fen->height() - hauteur)));
  poserVoile(feuille);
  // open() returns at once, so the code that called echec carries on and releases the button while
  // the sheet is showing.
  feuille->open();
}

// Each orientation returns to its own sign-in page; outside a navigator the click does nothing.
void EcranInscription::versConnexion() {
  if (auto* nav = Navigateur::de(this))
    nav->replace(_paysage ? QStringLiteral("LoginPageWindows") : QStringLiteral("LoginPage"));
}

// The portrait variant: false selects the titles and sign-in route, and leaves out the
// application-wide Enter filter. The help button is given this screen as its parent.
RegistrationForm::RegistrationForm(QWidget* parent) : EcranInscription(false, parent) {
  setObjectName(QStringLiteral("RegistrationForm"));
  new AideFab(this);
}

// The landscape variant: true also changes the list of sectors, shrinks the logo disc to 80 and
// turns on the Enter filter.
RegisterWindows::RegisterWindows(QWidget* parent) : EcranInscription(true, parent) {
  setObjectName(QStringLiteral("RegisterWindows"));
  new AideFab(this);
}
