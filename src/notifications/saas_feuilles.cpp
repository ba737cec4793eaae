#include "notifications/saas_feuilles.h"

#include <qcoro/qcorosignal.h>

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "core/horloge.h"
#include "core/minuterie.h"
#include "core/taches.h"
#include "ui/anneau.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/feuille_bas.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {
const QString kTitreDefautSaas = QStringLiteral("MERUVA");

QWidget* champSaas(QWidget* parent, const QString& label, QWidget* champ) {
  auto* bloc = new QWidget(parent);
  auto* col = disposition::colonne(bloc, {}, 4);
  auto* l = new QLabel(label, bloc);
  l->setBuddy(champ);
  col->addWidget(l);
  col->addWidget(champ);
  return bloc;
}

QLineEdit* ligneSaas(QWidget* parent, const QString& nom, const QString& label, IconeSaas icone) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(nom);
  e->setAccessibleName(label);
  e->addAction(iconeSaas(icone), QLineEdit::LeadingPosition);
  e->setMinimumHeight(40);
  return e;
}

QPlainTextEdit* messageSaas(QWidget* parent) {
  auto* m = new QPlainTextEdit(parent);
  m->setObjectName(QStringLiteral("message"));
  m->setAccessibleName(QStringLiteral("Message"));
  m->setTabChangesFocus(true);
  const int ligne = m->fontMetrics().lineSpacing();
  m->setFixedHeight(ligne * 4 + 18);
  return m;
}

QPushButton* puceSaas(QWidget* parent, QButtonGroup* groupe, const QString& texte, const QString& valeur) {
  auto* b = bouton::simple(texte, parent, "puce", QStringLiteral("puce_") + valeur);
  b->setProperty("valeur", valeur);
  b->setCheckable(true);
  b->setAutoDefault(false);
  b->setCursor(Qt::PointingHandCursor);
  groupe->addButton(b);
  return b;
}

// The divider under a sheet's heading.
class TraitSaas : public QWidget {
 public:
  explicit TraitSaas(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), theme::couleurs().separateur); }
};

// A send's outcome on the console, which outlives the sheet: a success closes the sheet.
void conclureEnvoiSaas(const ConsoleSaas& console, QPointer<QDialog> feuille,
                       const saasConsole::ResultatEnvoi& r) {
  if (!console) return;
  if (r.succes) {
    if (feuille) feuille->accept();
    console.message(r.texte, theme::kVertSucces);
  } else {
    console.message(r.texte, theme::kRougeErreur);
  }
}
}  // namespace

// ---- recipient line

BoiteJoi::BoiteJoi(QWidget* parent) : QWidget(parent), _ligne(saasConsole::ligneAttente()) {
  setObjectName(QStringLiteral("joignables"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setAccessibleName(_ligne.texte);
}

void BoiteJoi::setLigne(const saasConsole::LigneJoi& ligne) {
  _ligne = ligne;
  setAccessibleName(ligne.texte);
  updateGeometry();
  update();
}

QColor BoiteJoi::couleur(saasConsole::GenreJoi genre) {
  const bool sombre = theme::estSombre();
  switch (genre) {
    case saasConsole::GenreJoi::Attente:
    case saasConsole::GenreJoi::Inconnu:
      return sombre ? QColor(0xB0, 0xBE, 0xC5) : QColor(0x54, 0x6E, 0x7A);
    case saasConsole::GenreJoi::Groupe:
      return sombre ? QColor(0x90, 0xCA, 0xF9) : QColor(0x15, 0x65, 0xC0);
    case saasConsole::GenreJoi::GroupeVide:
      return theme::couleurs().attention;
    case saasConsole::GenreJoi::Joignable:
      return theme::couleurs().succes;
    case saasConsole::GenreJoi::Injoignable:
      return theme::couleurs().erreur;
  }
  return theme::texteDiscret();
}

namespace {
QFont policeJoiSaas(QFont f) {
  f.setPointSizeF(f.pointSizeF() > 0 ? f.pointSizeF() * 12.5 / 13.5 : 9.5);
  return f;
}
}  // namespace

int BoiteJoi::heightForWidth(int w) const {
  const QFontMetrics fm(policeJoiSaas(font()));
  const QRect r =
      fm.boundingRect(QRect(0, 0, qMax(40, w - 12 - 18 - 10 - 12), 10000), Qt::TextWordWrap, _ligne.texte);
  return qMax(18, r.height()) + 24;
}

QSize BoiteJoi::sizeHint() const { return {320, heightForWidth(320)}; }

void BoiteJoi::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor c = couleur(_ligne.genre);
  QColor fond = c, bord = c;
  fond.setAlphaF(0.10);
  bord.setAlphaF(0.35);
  p.setPen(QPen(bord, 1));
  p.setBrush(fond);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  IconeSaas icone = IconeSaas::Info;
  switch (_ligne.genre) {
    case saasConsole::GenreJoi::Attente:
      icone = IconeSaas::Info;
      break;
    case saasConsole::GenreJoi::Inconnu:
      icone = IconeSaas::CercleMoins;
      break;
    case saasConsole::GenreJoi::Groupe:
    case saasConsole::GenreJoi::GroupeVide:
      icone = IconeSaas::Groupe;
      break;
    case saasConsole::GenreJoi::Joignable:
      icone = IconeSaas::CercleCoche;
      break;
    case saasConsole::GenreJoi::Injoignable:
      icone = IconeSaas::CercleCroix;
      break;
  }
  p.translate(12, 12);
  dessinerIconeSaas(p, icone, QSizeF(18, 18), c);
  p.resetTransform();
  p.setPen(c);
  p.setFont(policeJoiSaas(font()));
  p.drawText(QRect(12 + 18 + 10, 12, width() - 12 - 18 - 10 - 12, height() - 24),
             Qt::TextWordWrap | Qt::AlignVCenter, _ligne.texte);
}

// ---- sheet frame

FeuilleSaas::FeuilleSaas(ConsoleSaas console, IconeSaas icone, const QString& titre, const QString& nom)
    : QDialog(console.ecran, Qt::FramelessWindowHint | Qt::Dialog), _console(std::move(console)) {
  setObjectName(nom);
  setAttribute(Qt::WA_StyledBackground);
  setAttribute(Qt::WA_DeleteOnClose);
  setProperty("role", "feuille");
  setWindowTitle(titre);
  setModal(true);

  auto* racine = disposition::colonne(this, {0, 10, 0, 0}, 0);
  auto* poignee = new QWidget(this);
  poignee->setFixedSize(44, 5);
  poignee->setAttribute(Qt::WA_StyledBackground);
  poignee->setProperty("role", "poignee");
  racine->addWidget(poignee, 0, Qt::AlignHCenter);

  auto* entete = disposition::ligne(nullptr, {18, 8, 10, 4}, 10);
  entete->addWidget(new IconeVueSaas(
      icone, 24, [] { return theme::accent(); }, this));
  _titre = libelle::enveloppe(titre, this, {}, QStringLiteral("titreFeuille"));
  QFont f = _titre->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.15);
  _titre->setFont(f);
  entete->addWidget(_titre, 1);
  auto* fermer = new QToolButton(this);
  fermer->setObjectName(QStringLiteral("fermer"));
  fermer->setIcon(iconeSaas(IconeSaas::Croix));
  fermer->setIconSize(QSize(20, 20));
  fermer->setAutoRaise(true);
  fermer->setToolTip(QStringLiteral("Fermer"));
  fermer->setAccessibleName(QStringLiteral("Fermer"));
  connect(fermer, &QToolButton::clicked, this, &QDialog::reject);
  entete->addWidget(fermer);
  racine->addLayout(entete);

  auto* defile = defilement::zone(this);
  _page = surface::fond(defile, "transparent");
  _contenu = disposition::colonne(_page, {18, 10, 18, 18}, 12);
  defile->setWidget(_page);
  racine->addWidget(defile, 1);
  clavier::retour(this);
}

QPushButton* FeuilleSaas::boutonEnvoyer() {
  _envoyer = new QPushButton(iconeSaas(IconeSaas::Envoyer, [] { return QColor(Qt::white); }),
                             QStringLiteral("Envoyer"), this);
  _envoyer->setObjectName(QStringLiteral("envoyer"));
  _envoyer->setProperty("role", "primaire");
  _envoyer->setFixedHeight(48);
  _envoyer->setCursor(Qt::PointingHandCursor);
  _anneauEnvoi = new Anneau(16, _envoyer);
  _anneauEnvoi->setEpaisseur(2);
  _anneauEnvoi->setCouleur(Qt::white);
  _anneauEnvoi->hide();
  clavier::actionPrincipale(this, _envoyer);
  return _envoyer;
}

void FeuilleSaas::setEnvoi(bool envoi) {
  if (!_envoyer) return;
  _envoyer->setEnabled(!envoi);
  _envoyer->setText(envoi ? QStringLiteral("Envoi…") : QStringLiteral("Envoyer"));
  _envoyer->setIcon(envoi ? QIcon() : iconeSaas(IconeSaas::Envoyer, [] { return QColor(Qt::white); }));
  const int largeur = _envoyer->fontMetrics().horizontalAdvance(_envoyer->text());
  _anneauEnvoi->move((_envoyer->width() - largeur) / 2 - 26, (_envoyer->height() - 16) / 2);
  _anneauEnvoi->setVisible(envoi);
}

void FeuilleSaas::placer() {
  QWidget* fenetre = _console ? _console.ecran->window() : nullptr;
  if (!fenetre) return;
  const int w = qMin(fenetre->width(), 640);
  // As tall as the content, the header and the handle; it scrolls beyond the window's height.
  const int h =
      qMin(fenetre->height(), _page->sizeHint().height() + qMax(_titre->sizeHint().height(), 32) + 40);
  poserEnBas(this, fenetre, QSize(w, h));
}

void FeuilleSaas::ouvrir() {
  placer();
  poserVoile(this);
  open();
}

void FeuilleSaas::showEvent(QShowEvent* e) { QDialog::showEvent(e); }

// ---- detail

FeuilleDetailSaas::FeuilleDetailSaas(ConsoleSaas console, const QVariantMap& row)
    : FeuilleSaas(std::move(console), IconeSaas::Info, QString(), QStringLiteral("feuilleDetail")) {
  const QString nom = row.value(QStringLiteral("entreprise")).toString();
  _titre->setText(nom.isEmpty() ? QStringLiteral("Entreprise") : nom);
  theme::marquer(_titre, "role", "accent");
  contenu()->addWidget(new TraitSaas(this));
  auto* grille = new QWidget(this);
  _grille = new QGridLayout(grille);
  _grille->setContentsMargins(0, 0, 0, 0);
  _grille->setHorizontalSpacing(8);
  _grille->setVerticalSpacing(10);
  _grille->setColumnMinimumWidth(0, 150);
  _grille->setColumnStretch(1, 1);
  contenu()->addWidget(grille);
  const std::pair<const char*, const char*> lignes[] = {
      {"idm", "idm"},
      {"Nom", "nom"},
      {"Téléphone", "telephone"},
      {"Username", "username"},
      {"Pays", "pays"},
      {"État", "etat"},
      {"Commune", "commune"},
      {"Dernière localisation", "date_derniere_localisation"},
      {"Nombre de ventes", "nb_ventes"},
      {"Dernière vente", "derniere_vente"}};
  for (const auto& [label, cle] : lignes) _kv(QString::fromUtf8(label), row.value(QString::fromLatin1(cle)));

  auto* notifier = new QPushButton(iconeSaas(IconeSaas::Envoyer, [] { return QColor(Qt::white); }),
                                   QStringLiteral("Notifier"), this);
  notifier->setObjectName(QStringLiteral("notifier"));
  notifier->setProperty("role", "primaire");
  notifier->setFixedHeight(44);
  contenu()->addWidget(notifier);
  contenu()->addStretch();
  const QString idm = row.value(QStringLiteral("idm")).toString();
  const std::optional<QString> entreprise =
      row.contains(QStringLiteral("entreprise")) && !row.value(QStringLiteral("entreprise")).isNull()
          ? std::optional<QString>(nom)
          : std::nullopt;
  connect(notifier, &QPushButton::clicked, this, [this, idm, entreprise] {
    const ConsoleSaas c = _console;
    accept();
    if (c) c.notifier(idm, entreprise);
  });
  clavier::actionPrincipale(this, notifier);
  clavier::premierFocus(this, notifier);
}

void FeuilleDetailSaas::_kv(const QString& label, const QVariant& valeur) {
  const int rang = _grille->rowCount();
  auto* l = new QLabel(label);
  l->setProperty("role", "discret");
  auto* v = new QLabel(valeur.isNull() || valeur.toString().trimmed().isEmpty() ? QStringLiteral("—")
                                                                                : valeur.toString());
  v->setObjectName(QStringLiteral("kv_") + label);
  v->setTextFormat(Qt::PlainText);
  v->setWordWrap(true);
  v->setTextInteractionFlags(Qt::TextSelectableByMouse);
  police::gras(v);
  _grille->addWidget(l, rang, 0, Qt::AlignTop);
  _grille->addWidget(v, rang, 1);
}

// ---- message to firms

FeuilleMessageSaas::FeuilleMessageSaas(ConsoleSaas console, std::optional<QString> idm,
                                       std::optional<QString> entreprise)
    : FeuilleSaas(std::move(console), IconeSaas::Cloche, QString(), QStringLiteral("feuilleMessage")),
      _idm(std::move(idm)) {
  if (groupe())
    _titre->setText(QStringLiteral("Notifier ") + QString::number(_console.cibles) +
                    QStringLiteral(" entreprise(s)"));
  else
    _titre->setText(QStringLiteral("Notifier : ") +
                    (entreprise && !entreprise->trimmed().isEmpty() ? *entreprise : *_idm));

  _titreCtrl = ligneSaas(this, QStringLiteral("titre"), QStringLiteral("Titre"), IconeSaas::Titre);
  _titreCtrl->setText(kTitreDefautSaas);
  contenu()->addWidget(champSaas(this, QStringLiteral("Titre"), _titreCtrl));
  _messageCtrl = messageSaas(this);
  contenu()->addWidget(champSaas(this, QStringLiteral("Message"), _messageCtrl));

  auto* joindre =
      libelle::simple(QStringLiteral("Joindre un lien (bouton « Consulter »)"), this, "sous-titre");
  contenu()->addWidget(joindre);
  _puces = new QButtonGroup(this);
  auto* rangee = disposition::ligne(8);
  rangee->addWidget(puceSaas(this, _puces, QStringLiteral("Aucun"), QStringLiteral("none")));
  rangee->addWidget(puceSaas(this, _puces, QStringLiteral("Lien libre"), QStringLiteral("free")));
  rangee->addStretch();
  contenu()->addLayout(rangee);
  connect(_puces, &QButtonGroup::buttonClicked, this,
          [this](QAbstractButton* b) { setLienType(b->property("valeur").toString()); });

  _lienCtrl = ligneSaas(this, QStringLiteral("lien"), QStringLiteral("https://…"), IconeSaas::Lien);
  _lienCtrl->setInputMethodHints(Qt::ImhUrlCharactersOnly);
  _lienBloc = champSaas(this, QStringLiteral("https://…"), _lienCtrl);
  contenu()->addWidget(_lienBloc);

  _joi = new BoiteJoi(this);
  contenu()->addWidget(_joi);
  auto* bouton = boutonEnvoyer();
  contenu()->addWidget(bouton);
  contenu()->addStretch();
  connect(bouton, &QPushButton::clicked, this, &FeuilleMessageSaas::envoyer);
  clavier::premierFocus(this, _messageCtrl);
  setLienType(_lienType);

  ChampsFormulaire extra{{QStringLiteral("cible_type"),
                          groupe() ? QStringLiteral("entreprise") : QStringLiteral("entreprise_one")}};
  if (!groupe()) extra.append({QStringLiteral("idm"), *_idm});
  lancerTache(verifier(_console.filtres(), extra), QStringLiteral("Destinataires SaaS"));
}

void FeuilleMessageSaas::setLienType(const QString& type) {
  _lienType = type;
  for (auto* b : _puces->buttons()) b->setChecked(b->property("valeur").toString() == type);
  _lienBloc->setVisible(type == QLatin1String("free"));
  if (isVisible()) placer();
}

QCoro::Task<> FeuilleMessageSaas::verifier(ChampsFormulaire filtres, ChampsFormulaire extra) {
  QPointer<FeuilleMessageSaas> self(this);
  const saasConsole::Joignables j = co_await saasConsole::joignables(std::move(filtres), std::move(extra));
  if (!self) co_return;
  _joi->setLigne(saasConsole::ligneJoi(j));
  if (isVisible()) placer();
}

void FeuilleMessageSaas::envoyer() {
  if (_envoi || !_console) return;
  const QString message = _messageCtrl->toPlainText().trimmed();
  if (message.isEmpty()) {
    _console.message(QStringLiteral("Saisissez le message."), theme::kOrangeAvertissement);
    return;
  }
  const bool libre = _lienType == QLatin1String("free");
  const QString lien = _lienCtrl->text().trimmed();
  if (libre && lien.isEmpty()) {
    _console.message(QStringLiteral("Saisissez le lien à joindre."), theme::kOrangeAvertissement);
    return;
  }
  // The link reaches every device of the firms addressed: only a secure web address goes out.
  if (libre) {
    const QUrl url(lien, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
      _console.message(QStringLiteral("Le lien doit être une adresse « https:// »."),
                       theme::kOrangeAvertissement);
      return;
    }
  }
  const QString titre = _titreCtrl->text().trimmed();
  ChampsFormulaire champs = _console.filtres();
  champs.append(
      {QStringLiteral("action"), groupe() ? QStringLiteral("envoyer_groupe") : QStringLiteral("envoyer")});
  champs.append({QStringLiteral("titre"), titre.isEmpty() ? kTitreDefautSaas : titre});
  champs.append({QStringLiteral("message"), message});
  champs.append({QStringLiteral("lien_type"), _lienType});
  if (libre) champs.append({QStringLiteral("lien"), lien});
  if (!groupe()) champs.append({QStringLiteral("idm"), *_idm});
  _envoi = true;
  setEnvoi(true);
  lancerTache(poster(std::move(champs)), QStringLiteral("Envoi SaaS"));
}

QCoro::Task<> FeuilleMessageSaas::poster(ChampsFormulaire champs) {
  QPointer<FeuilleMessageSaas> self(this);
  const ConsoleSaas console = _console;
  const saasConsole::ResultatEnvoi r =
      co_await saasConsole::envoyer(saasConsole::kChemin, std::move(champs), true);
  if (self && !r.succes) {
    _envoi = false;
    setEnvoi(false);
  }
  conclureEnvoiSaas(console, self.data(), r);
}

// ---- message to parents

FeuilleParentsSaas::FeuilleParentsSaas(ConsoleSaas console)
    : FeuilleSaas(std::move(console), IconeSaas::Parents, QStringLiteral("Notifier des parents"),
                  QStringLiteral("feuilleParents")) {
  _puces = new QButtonGroup(this);
  auto* rangee = disposition::ligne(8);
  rangee->addWidget(puceSaas(this, _puces, QStringLiteral("Un numéro"), QStringLiteral("one")));
  rangee->addWidget(puceSaas(this, _puces, QStringLiteral("Tous les parents"), QStringLiteral("all")));
  rangee->addStretch();
  contenu()->addLayout(rangee);
  connect(_puces, &QButtonGroup::buttonClicked, this,
          [this](QAbstractButton* b) { setMode(b->property("valeur").toString()); });

  _numeroCtrl =
      ligneSaas(this, QStringLiteral("numero"), QStringLiteral("Numéro (parent)"), IconeSaas::Telephone);
  _numeroCtrl->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  _numeroBloc = champSaas(this, QStringLiteral("Numéro (parent)"), _numeroCtrl);
  contenu()->addWidget(_numeroBloc);
  _titreCtrl = ligneSaas(this, QStringLiteral("titre"), QStringLiteral("Titre"), IconeSaas::Titre);
  _titreCtrl->setText(kTitreDefautSaas);
  contenu()->addWidget(champSaas(this, QStringLiteral("Titre"), _titreCtrl));
  _messageCtrl = messageSaas(this);
  contenu()->addWidget(champSaas(this, QStringLiteral("Message"), _messageCtrl));
  _joi = new BoiteJoi(this);
  contenu()->addWidget(_joi);
  auto* bouton = boutonEnvoyer();
  contenu()->addWidget(bouton);
  contenu()->addStretch();
  connect(bouton, &QPushButton::clicked, this, &FeuilleParentsSaas::envoyer);

  _delaiNumero = new Minuterie(this);
  connect(_delaiNumero, &Minuterie::ecoulee, this, &FeuilleParentsSaas::reloadJoi);
  connect(_numeroCtrl, &QLineEdit::textChanged, this,
          [this] { _delaiNumero->demarrer(horloge::delaiMs(kDelaiNumeroMs)); });
  clavier::premierFocus(this, _numeroCtrl);
  for (auto* b : _puces->buttons()) b->setChecked(b->property("valeur").toString() == _mode);
  afficherJoi();
}

void FeuilleParentsSaas::showEvent(QShowEvent* e) {
  FeuilleSaas::showEvent(e);
  if (!_firstBuild) return;
  _firstBuild = false;
  QTimer::singleShot(0, this, &FeuilleParentsSaas::reloadJoi);
}

void FeuilleParentsSaas::setMode(const QString& mode) {
  _mode = mode;
  for (auto* b : _puces->buttons()) b->setChecked(b->property("valeur").toString() == mode);
  _numeroBloc->setVisible(mode == QLatin1String("one"));
  if (isVisible()) placer();
  reloadJoi();
}

void FeuilleParentsSaas::reloadJoi() {
  if (!_console) return;
  _checking = true;
  afficherJoi();
  ChampsFormulaire extra;
  if (_mode == QLatin1String("all"))
    extra = {{QStringLiteral("cible_type"), QStringLiteral("parent_all")}};
  else
    extra = {{QStringLiteral("cible_type"), QStringLiteral("parent_one")},
             {QStringLiteral("tel"), _numeroCtrl->text().trimmed()}};
  lancerTache(verifier(++_verifications, _console.filtres(), extra), QStringLiteral("Destinataires parents"));
}

QCoro::Task<> FeuilleParentsSaas::verifier(quint64 numero, ChampsFormulaire filtres, ChampsFormulaire extra) {
  QPointer<FeuilleParentsSaas> self(this);
  const saasConsole::Joignables j = co_await saasConsole::joignables(std::move(filtres), std::move(extra));
  // Only the latest check speaks: an older one describes another mode or number.
  if (!self || numero != _verifications) co_return;
  _recipients = j;
  _checking = false;
  afficherJoi();
}

void FeuilleParentsSaas::afficherJoi() {
  _joi->setVisible(_checking || _recipients.has_value());
  if (_checking)
    _joi->setLigne(saasConsole::ligneAttente());
  else if (_recipients)
    _joi->setLigne(saasConsole::ligneJoi(*_recipients));
  // The line's first appearance and a longer text make the sheet taller.
  if (isVisible()) placer();
}

void FeuilleParentsSaas::envoyer() {
  if (_envoi || !_console) return;
  const bool tous = _mode == QLatin1String("all");
  const QString tel = _numeroCtrl->text().trimmed();
  if (!tous && tel.isEmpty()) {
    _console.message(QStringLiteral("Saisissez le numéro."), theme::kOrangeAvertissement);
    return;
  }
  const QString message = _messageCtrl->toPlainText().trimmed();
  if (message.isEmpty()) {
    _console.message(QStringLiteral("Saisissez le message."), theme::kOrangeAvertissement);
    return;
  }
  const QString titre = _titreCtrl->text().trimmed();
  ChampsFormulaire champs;
  if (tous) {
    champs = {{QStringLiteral("action"), QStringLiteral("push_all_parents")},
              {QStringLiteral("idm_admin"), _console.idmAdmin},
              {QStringLiteral("titre"), titre.isEmpty() ? kTitreDefautSaas : titre},
              {QStringLiteral("message"), message}};
    lancerTache(confirmerPuisPoster(std::move(champs)), QStringLiteral("Envoi parents"));
    return;
  }
  champs = {{QStringLiteral("action"), QStringLiteral("push_tel")},
            {QStringLiteral("idm"), _console.idmAdmin},
            {QStringLiteral("tel"), tel},
            {QStringLiteral("titre"), titre},
            {QStringLiteral("message"), message},
            {QStringLiteral("route"), QStringLiteral("notifications")}};
  lancerTache(poster(std::move(champs)), QStringLiteral("Envoi parents"));
}

QCoro::Task<> FeuilleParentsSaas::confirmerPuisPoster(ChampsFormulaire champs) {
  QPointer<FeuilleParentsSaas> self(this);
  auto* boite = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Confirmer"),
                                QStringLiteral("Envoyer cette notification à TOUS les parents ?"),
                                QMessageBox::NoButton, this);
  boite->setObjectName(QStringLiteral("confirmerParents"));
  boite->addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole)
      ->setObjectName(QStringLiteral("annuler"));
  QPushButton* oui = boite->addButton(QStringLiteral("Envoyer"), QMessageBox::AcceptRole);
  oui->setObjectName(QStringLiteral("confirmer"));
  QPointer<QMessageBox> garde(boite);
  co_await dialogueDate::attendre(boite);
  // Closing the box any other way counts as no.
  if (!self || !garde || garde->clickedButton() != oui) co_return;
  co_await poster(std::move(champs));
}

QCoro::Task<> FeuilleParentsSaas::poster(ChampsFormulaire champs) {
  QPointer<FeuilleParentsSaas> self(this);
  const ConsoleSaas console = _console;
  _envoi = true;
  setEnvoi(true);
  const saasConsole::ResultatEnvoi r =
      co_await saasConsole::envoyer(saasConsole::kCheminPush, std::move(champs), false);
  if (self && !r.succes) {
    _envoi = false;
    setEnvoi(false);
  }
  conclureEnvoiSaas(console, self.data(), r);
}
