/*
 * Builds the form where a parent gives a telephone or an e-mail address, checks its shape and
 * opens the matching portal page with it. The constructor makes the widgets for both modes, then
 * _loadSaved looks for a stored sign-in. After that, what is visible depends only on _email and
 * _telEnregistre, and redessiner must follow each change to either. The ways to continue all end
 * in ouvrir, which closes the surrounding dialog and pushes the page on the navigator.
 */
#include "secteurs/ecole/portail/parent_tab_view.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include "auth/connexion_parent.h"
#include "secteurs/ecole/portail/portail_vues.h"
#include "ui/bouton.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/surface.h"

namespace {
// Label, field and note become children of the returned widget, so hiding that one widget hides
// the whole block; redessiner relies on this to switch modes. The widget has no parent until a
// layout takes it.
QWidget* champOngletParent(const QString& libelle, QLineEdit* champ, const QString& note = {}) {
  auto* w = new QWidget;
  auto* l = disposition::colonne(w, {}, 4);
  l->addWidget(libelle::enveloppe(libelle));
  l->addWidget(champ);
  if (!note.isEmpty()) l->addWidget(libelle::enveloppe(note, nullptr, "petit"));
  return w;
}
}  // namespace

ParentTabView::ParentTabView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("_ParentTabView"));
  auto* zone = defilement::zone(this);
  auto* contenu = surface::fond(nullptr, "transparent");
  auto* col = disposition::colonne(contenu, {24, 16, 24, 16}, 12);

  const QString logo = QStringLiteral("assets/images/logomeruva.png");
  // The logo is 60 high and keeps its proportions: a 200 x 100 image gives 60 * 200 / 100 = 120
  // wide. A missing image counts as 60 x 60, and a height of 0 gives a width of 60 instead of a
  // division by zero.
  const QSizeF n = images::existe(logo) ? images::tailleNaturelle(logo) : QSizeF(60, 60);
  col->addWidget(new ImageTheme(logo, QSize(n.height() > 0 ? qRound(60 * n.width() / n.height()) : 60, 60)),
                 0, Qt::AlignHCenter);
  auto* titre = libelle::enveloppe(QStringLiteral("Espace Parent"), nullptr, "titre");
  titre->setAlignment(Qt::AlignCenter);
  titre->setStyleSheet(QStringLiteral("color: palette(link);"));
  col->addWidget(titre);
  auto* intro = libelle::enveloppe(QStringLiteral(
      "Vos enfants étudient dans une école qui utilise MERUVA ? Connectez-vous pour suivre leurs "
      "activités en temps réel : historique des paiements, communiqués, présence, conduite, cotation…"));
  intro->setAlignment(Qt::AlignCenter);
  col->addWidget(intro);

  _boiteEnregistree = surface::cadre(nullptr, "etat", QStringLiteral("connexionEnregistree"));
  _boiteEnregistree->setProperty("genre", "succes");
  auto* boite = new QVBoxLayout(_boiteEnregistree);
  _texteEnregistre = libelle::enveloppe(QString(), nullptr, "etat-texte");
  boite->addWidget(_texteEnregistre);
  auto* continuer =
      bouton::simple(QStringLiteral("Continuer"), nullptr, "succes", QStringLiteral("continuerEnregistre"));
  continuer->setAutoDefault(false);
  connect(continuer, &QPushButton::clicked, this, &ParentTabView::_continueSaved);
  boite->addWidget(continuer);
  auto* autre = bouton::simple(QStringLiteral("Utiliser un autre numéro"), nullptr, "lien",
                               QStringLiteral("autreNumero"));
  autre->setAutoDefault(false);
  // Forgets the number in this tab only. The stored sign-in is not touched, so another _loadSaved
  // would bring the box back, and the telephone field keeps its text.
  connect(autre, &QPushButton::clicked, this, [this] {
    _telEnregistre.clear();
    redessiner();
  });
  boite->addWidget(autre, 0, Qt::AlignHCenter);
  col->addWidget(_boiteEnregistree);

  auto* puces = new QHBoxLayout;
  _puceTel = bouton::simple(QStringLiteral("☎ Téléphone"), nullptr, {}, QStringLiteral("puceTelephone"));
  _puceEmail = bouton::simple(QStringLiteral("✉ Email"), nullptr, {}, QStringLiteral("puceEmail"));
  for (QPushButton* p : {_puceTel, _puceEmail}) {
    p->setCheckable(true);
    p->setProperty("role", "puce");
    p->setAutoDefault(false);
    puces->addWidget(p);
  }
  puces->addStretch();
  connect(_puceTel, &QPushButton::clicked, this, [this] { choisirMode(false); });
  connect(_puceEmail, &QPushButton::clicked, this, [this] { choisirMode(true); });
  col->addLayout(puces);

  _tel = saisie::champ(nullptr, QStringLiteral("telephoneParent"),
                       QStringLiteral("Le numéro communiqué à l'école"));
  _tel->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  _blocTel = champOngletParent(QStringLiteral("Votre numéro de téléphone"), _tel);
  col->addWidget(_blocTel);
  _adresse =
      saisie::champ(nullptr, QStringLiteral("emailParent"), QStringLiteral("L'email communiqué à l'école"));
  _adresse->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  _blocEmail = champOngletParent(QStringLiteral("Votre adresse email"), _adresse,
                                 QStringLiteral("Vous recevrez un code de connexion (gratuit) par email."));
  col->addWidget(_blocEmail);

  auto* voir =
      bouton::simple(QStringLiteral("Voir mes enfants"), nullptr, "primaire", QStringLiteral("voirEnfants"));
  voir->setAutoDefault(false);
  // The mode is read at the moment of the click, so one button serves both fields.
  connect(voir, &QPushButton::clicked, this, [this] { _email ? _continueEmail() : _continue(); });
  col->addWidget(voir);
  col->addWidget(libelle::enveloppe(
      QStringLiteral("🔒 Accès sécurisé : vous ne verrez que vos propres enfants."), nullptr, "discret"));
  col->addStretch();
  zone->setWidget(contenu);
  auto* racine = disposition::colonne(this, {});
  racine->addWidget(zone);
  // Has to come last: it ends in redessiner, which uses the box, the chips and both blocks made
  // above.
  _loadSaved();
}

// A stored sign-in fills both the box and the telephone field. Without one, _telEnregistre stays
// empty after construction and the box stays hidden.
void ParentTabView::_loadSaved() {
  const ConnexionParent c = ConnexionParent::lire();
  if (c.existe()) {
    _telEnregistre = c.telephone;
    _tel->setText(c.telephone);
  }
  redessiner();
}

void ParentTabView::choisirMode(bool email) {
  _email = email;
  redessiner();
}

void ParentTabView::redessiner() {
  _boiteEnregistree->setVisible(!_telEnregistre.isEmpty());
  _texteEnregistre->setText(QStringLiteral("Vous êtes déjà connecté avec le ") + _telEnregistre +
                            QStringLiteral("."));
  // A checkable button toggles itself when clicked, and the two chips share no group. Setting both
  // here keeps exactly one checked, even when the active chip is clicked again.
  _puceTel->setChecked(!_email);
  _puceEmail->setChecked(_email);
  _blocTel->setVisible(!_email);
  _blocEmail->setVisible(_email);
}

// The navigator is looked up from the sheet's parent, the page below, and before the sheet is
// accepted. Outside a dialog, or in one without a parent, the search starts from the tab itself.
void ParentTabView::ouvrir(const QString& page, const QVariantMap& args) {
  auto* feuille = qobject_cast<QDialog*>(window());
  Navigateur* nav = Navigateur::de(feuille && feuille->parentWidget() ? feuille->parentWidget() : this);
  if (feuille) feuille->accept();
  if (nav) nav->push(page, args);
}

void ParentTabView::_continue() {
  static const QRegularExpression nonChiffres(QStringLiteral("[^0-9]"));
  // Only digits count towards the minimum: "+33 6 12 34 56 78" has 11 and passes, "0612 3456" has
  // 8 and is refused. There is no upper limit.
  const QString chiffres = _tel->text().remove(nonChiffres);
  if (chiffres.size() < 9) {
    portailVues::snack(this, QStringLiteral("Entrez un numéro de téléphone valide (min. 9 chiffres)."),
                       portailVues::Ton::Attention);
    return;
  }
  // The number goes on as typed, signs and inner spaces included; the digits-only form served the
  // check alone.
  ouvrir(QStringLiteral("ParentApprenantsScreen"),
         {{QStringLiteral("telephone"), _tel->text().trimmed()}, {QStringLiteral("email"), QString()}});
}

void ParentTabView::_continueEmail() {
  static const QRegularExpression motif(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
  const QString adresse = _adresse->text().trimmed();
  if (!motif.match(adresse).hasMatch()) {
    portailVues::snack(this, QStringLiteral("Entrez une adresse email valide."), portailVues::Ton::Attention);
    return;
  }
  // Both keys are passed in either mode, with the unused one empty.
  ouvrir(QStringLiteral("ParentApprenantsScreen"),
         {{QStringLiteral("telephone"), QString()}, {QStringLiteral("email"), adresse}});
}

// Needs no check of its own, because the button sits in a box that is shown only while
// _telEnregistre is not empty. It goes straight to the dashboard instead of the children's page.
void ParentTabView::_continueSaved() {
  ouvrir(QStringLiteral("ParentDashboard"), {{QStringLiteral("telephone"), _telEnregistre}});
}
