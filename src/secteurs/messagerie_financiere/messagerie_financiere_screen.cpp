#include "secteurs/messagerie_financiere/messagerie_financiere_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/minuterie.h"
#include "core/taches.h"
#include "documents/selecteur_image.h"
#include "impression/cachet_recu.h"
#include "impression/rapport_genere.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/saisie.h"
#include "ui/surface.h"
#include "ui/theme.h"

// The page as it will print, fitted into its box with a thin shadow.
class ApercuLettre : public QWidget {
 public:
  explicit ApercuLettre(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("apercuLettre"));
    setMinimumSize(300, 380);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  void poser(QImage page) {
    _page = std::move(page);
    update();
  }
  const QImage& page() const { return _page; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF a4(595.28, 841.89);
    const double echelle = std::min((width() - 24) / a4.width(), (height() - 24) / a4.height());
    const QSizeF taille = a4 * echelle;
    const QRectF cible((width() - taille.width()) / 2, (height() - taille.height()) / 2, taille.width(),
                       taille.height());
    p.fillRect(cible.translated(3, 3), QColor(0, 0, 0, 60));
    p.fillRect(cible, Qt::white);
    if (!_page.isNull()) p.drawImage(cible, _page);
  }

 private:
  QImage _page;
};

namespace messagerieFinanciereScreen {
namespace {
const QString kChampMontant = QStringLiteral("Montant");

QLineEdit* champ(QWidget* parent, const char* nom, const QString& indication) {
  auto* c = saisie::champ(parent, QString::fromLatin1(nom), indication);
  return c;
}
}  // namespace
}  // namespace messagerieFinanciereScreen

MessagerieFinanciereScreen::MessagerieFinanciereScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MessagerieFinanciereScreen"));
  setAutoFillBackground(true);
  _entete = LettreFinanciere::depuisPreferences();
  _delai = new Minuterie(this);
  connect(_delai, &Minuterie::ecoulee, this, &MessagerieFinanciereScreen::actualiserApercu);

  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(barreTitre(this, QStringLiteral("Messagerie financière")));

  auto* corps = new QWidget(this);
  auto* ligne = disposition::ligne(corps, {16, 12, 16, 12}, 16);

  auto* zone = defilement::zone(corps);
  zone->setMinimumWidth(400);
  zone->setMaximumWidth(520);
  auto* page = surface::fond(zone, "transparent");
  auto* col = disposition::colonne(page, {0, 0, 8, 0}, 10);

  auto* carte = carte::cadre(page);
  auto* f = new QFormLayout(carte);
  f->setContentsMargins(14, 12, 14, 12);
  f->setRowWrapPolicy(QFormLayout::WrapAllRows);
  f->setVerticalSpacing(6);
  _banque = messagerieFinanciereScreen::champ(carte, "banque", QStringLiteral("Banque destinataire"));
  f->addRow(libelle::enveloppe(QStringLiteral("Banque destinataire *"), carte), _banque);
  auto* lieuDate = new QHBoxLayout;
  _lieu = messagerieFinanciereScreen::champ(carte, "lieu", QStringLiteral("Lieu (ex. Kinshasa)"));
  lieuDate->addWidget(_lieu, 1);
  _date = new QDateEdit(horloge::maintenant().date(), carte);
  _date->setObjectName(QStringLiteral("date"));
  _date->setCalendarPopup(true);
  _date->setDisplayFormat(formatsDate::kJour);
  _date->setMinimumWidth(140);
  lieuDate->addWidget(_date);
  f->addRow(libelle::enveloppe(QStringLiteral("Lieu et date"), carte), lieuDate);
  _objet = messagerieFinanciereScreen::champ(carte, "objet", QStringLiteral("Objet du courrier"));
  f->addRow(libelle::enveloppe(QStringLiteral("Objet *"), carte), _objet);
  _corps = new QPlainTextEdit(carte);
  _corps->setObjectName(QStringLiteral("corps"));
  _corps->setPlaceholderText(QStringLiteral("Texte du courrier"));
  _corps->setTabChangesFocus(true);
  _corps->setMinimumHeight(110);
  _corps->setMaximumHeight(170);
  f->addRow(libelle::enveloppe(QStringLiteral("Corps du courrier"), carte), _corps);
  auto* montant = new QHBoxLayout;
  _montant = messagerieFinanciereScreen::champ(carte, "montant", messagerieFinanciereScreen::kChampMontant);
  montant->addWidget(_montant, 1);
  _devise = new QComboBox(carte);
  _devise->setObjectName(QStringLiteral("devise"));
  QStringList devises{QStringLiteral("USD"), QStringLiteral("FC"), QStringLiteral("EUR"),
                      QStringLiteral("FCFA")};
  if (!_entete.devise.isEmpty() && !devises.contains(_entete.devise)) devises << _entete.devise;
  _devise->addItems(devises);
  _devise->setCurrentText(_entete.devise);
  montant->addWidget(_devise);
  f->addRow(libelle::enveloppe(QStringLiteral("Montant *"), carte), montant);
  _enLettres = libelle::enveloppe(QString(), carte, "discret");
  _enLettres->setObjectName(QStringLiteral("montantEnLettres"));
  f->addRow(_enLettres);
  col->addWidget(carte);

  auto* carteSignature = carte::cadre(page);
  auto* fs = new QFormLayout(carteSignature);
  fs->setContentsMargins(14, 12, 14, 12);
  fs->setRowWrapPolicy(QFormLayout::WrapAllRows);
  fs->setVerticalSpacing(6);
  _signataire =
      messagerieFinanciereScreen::champ(carteSignature, "signataire", QStringLiteral("Nom du signataire"));
  fs->addRow(libelle::enveloppe(QStringLiteral("Signataire"), carteSignature), _signataire);
  _fonction = messagerieFinanciereScreen::champ(carteSignature, "fonction",
                                                QStringLiteral("Fonction (ex. Directeur général)"));
  fs->addRow(libelle::enveloppe(QStringLiteral("Fonction du signataire"), carteSignature), _fonction);
  auto* signature = new QHBoxLayout;
  auto* choisir = bouton::simple(QStringLiteral("✍  Choisir la signature"), carteSignature, "secondaire",
                                 QStringLiteral("choisirSignature"));
  connect(choisir, &QPushButton::clicked, this,
          [this] { lancerTache(choisirSignature(), QStringLiteral("Signature messagerie")); });
  signature->addWidget(choisir);
  _retirerSignature = bouton::simple(QStringLiteral("Retirer"), carteSignature, "discret",
                                     QStringLiteral("retirerSignature"));
  _retirerSignature->hide();
  connect(_retirerSignature, &QPushButton::clicked, this, [this] {
    _signature.clear();
    _etatSignature->setText(QStringLiteral("Aucune signature"));
    _retirerSignature->hide();
    changement();
  });
  signature->addWidget(_retirerSignature);
  signature->addStretch();
  fs->addRow(libelle::enveloppe(QStringLiteral("Signature"), carteSignature), signature);
  _etatSignature = libelle::enveloppe(QStringLiteral("Aucune signature"), carteSignature, "discret");
  _etatSignature->setObjectName(QStringLiteral("etatSignature"));
  fs->addRow(_etatSignature);
  _cachet = new QCheckBox(QStringLiteral("Apposer le cachet de l'entreprise"), carteSignature);
  _cachet->setObjectName(QStringLiteral("apposerCachet"));
  fs->addRow(_cachet);
  _etatCachet = libelle::enveloppe(QString(), carteSignature, "discret");
  _etatCachet->setObjectName(QStringLiteral("etatCachet"));
  fs->addRow(_etatCachet);
  col->addWidget(carteSignature);

  col->addStretch();
  zone->setWidget(page);
  ligne->addWidget(zone, 0);

  auto* droite = disposition::colonne(10);
  _apercu = new ApercuLettre(corps);
  droite->addWidget(_apercu, 1);
  auto* actions = new QHBoxLayout;
  actions->addStretch();
  _pdf = bouton::regle(new BoutonOccupe(QStringLiteral("PDF"), corps), "primaire",
                       QStringLiteral("boutonPdf"), 44);
  connect(_pdf, &QPushButton::clicked, this,
          [this] { lancerTache(exporterPdf(), QStringLiteral("PDF messagerie")); });
  actions->addWidget(_pdf);
  _image = bouton::regle(new BoutonOccupe(QStringLiteral("Image"), corps), "secondaire",
                         QStringLiteral("boutonImage"), 44);
  connect(_image, &QPushButton::clicked, this,
          [this] { lancerTache(exporterImage(), QStringLiteral("Image messagerie")); });
  actions->addWidget(_image);
  _pdf->setMinimumWidth(160);
  _image->setMinimumWidth(160);
  actions->addStretch();
  droite->addLayout(actions);
  ligne->addLayout(droite, 1);
  racine->addWidget(corps, 1);

  for (QLineEdit* c : {_banque, _lieu, _objet, _montant, _signataire, _fonction})
    connect(c, &QLineEdit::textChanged, this, &MessagerieFinanciereScreen::changement);
  connect(_corps, &QPlainTextEdit::textChanged, this, &MessagerieFinanciereScreen::changement);
  connect(_date, &QDateEdit::dateChanged, this, &MessagerieFinanciereScreen::changement);
  connect(_devise, &QComboBox::currentTextChanged, this, &MessagerieFinanciereScreen::changement);
  connect(_cachet, &QCheckBox::toggled, this, &MessagerieFinanciereScreen::changement);

  clavier::premierFocus(this, _banque);
  clavier::actionPrincipale(this, _pdf);
  clavier::retour(this);
  majMontant();
  majCachet();
  actualiserApercu();
  // The stamp may have been changed on its own screen since start-up.
  QPointer<MessagerieFinanciereScreen> self(this);
  lancerTache(
      [](QPointer<MessagerieFinanciereScreen> s) -> QCoro::Task<> {
        co_await CachetRecu::charger();
        if (!s) co_return;
        s->majCachet();
        s->changement();
      }(self),
      QStringLiteral("Cachet messagerie"));
}

MessagerieFinanciereScreen::~MessagerieFinanciereScreen() = default;

void MessagerieFinanciereScreen::changement() {
  majMontant();
  _delai->demarrer(250);
}

void MessagerieFinanciereScreen::majMontant() {
  const QString texte = _montant->text().trimmed();
  lecteurNombre::ReglesMontant regles;
  regles.videVautZero = true;
  const lecteurNombre::MontantSaisi m =
      lecteurNombre::montant(texte, messagerieFinanciereScreen::kChampMontant, regles);
  theme::marquer(_montant, "erreur", !m);
  if (texte.isEmpty())
    _enLettres->setText(QStringLiteral("Le montant en toutes lettres s'affichera ici."));
  else if (!m)
    _enLettres->setText(m.refus);
  else
    _enLettres->setText(lettreFinanciere::montantEnToutesLettres(lettre()));
}

void MessagerieFinanciereScreen::majCachet() {
  // The firm's stamp serves the letter even when the receipts do not carry it.
  _cachetOctets = CachetRecu::image().value_or(QByteArray());
  if (_cachetOctets.isEmpty() && !CachetRecu::chemin().isEmpty()) {
    QFile f(CachetRecu::chemin());
    if (f.open(QIODevice::ReadOnly)) _cachetOctets = f.readAll();
  }
  const bool present = !_cachetOctets.isEmpty() && !QImage::fromData(_cachetOctets).isNull();
  if (!present) _cachetOctets.clear();
  _cachet->setEnabled(present);
  if (!present)
    _cachet->setChecked(false);
  else if (!_cachet->property("pose").toBool())
    _cachet->setChecked(true);
  _cachet->setProperty("pose", present);
  _etatCachet->setText(
      present ? QString()
              : QStringLiteral("Aucun cachet enregistré : ajoutez-le depuis « Cachet sur les reçus »."));
  _etatCachet->setVisible(!present);
}

LettreFinanciere MessagerieFinanciereScreen::lettre() const {
  LettreFinanciere l = _entete;
  l.banque = _banque->text();
  l.lieu = _lieu->text();
  l.date = _date->date();
  l.objet = _objet->text();
  l.corps = _corps->toPlainText();
  l.montant = lecteurNombre::lire(_montant->text().trimmed()).value_or(0);
  l.devise = _devise->currentText();
  l.signataire = _signataire->text();
  l.fonction = _fonction->text();
  l.signature = _signature;
  if (_cachet->isChecked()) {
    l.cachet = _cachetOctets;
    l.opaciteCachet = CachetRecu::opacite();
  }
  return l;
}

void MessagerieFinanciereScreen::actualiserApercu() {
  _delai->arreter();
  try {
    const QByteArray pdf = lettreFinanciere::pdf(lettre());
    _apercu->poser(
        lettreFinanciere::apercu(pdf, int(std::max(600.0, _apercu->height() * 0.75 * devicePixelRatioF()))));
    ++_apercus;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Aperçu messagerie: ") + texteErreur(e);
  }
}

QImage MessagerieFinanciereScreen::apercu() const { return _apercu->page(); }

QCoro::Task<> MessagerieFinanciereScreen::choisirSignature() {
  QPointer<MessagerieFinanciereScreen> self(this);
  const QString chemin = co_await selecteurImage::choisir(this);
  if (!self || chemin.isEmpty()) co_return;
  QFile f(chemin);
  QByteArray octets;
  if (f.open(QIODevice::ReadOnly)) octets = f.readAll();
  QImage image;
  if (octets.isEmpty() || !image.loadFromData(octets)) {
    BarreMessage::montrer(this, QStringLiteral("Image de signature illisible."), 4000, theme::kRougeErreur);
    co_return;
  }
  _signature = octets;
  _etatSignature->setText(QStringLiteral("Signature : ") + QFileInfo(chemin).fileName());
  _retirerSignature->show();
  changement();
}

bool MessagerieFinanciereScreen::valider() {
  QString manque;
  if (_banque->text().trimmed().isEmpty()) {
    manque = QStringLiteral("Indiquez la banque destinataire.");
  } else if (_objet->text().trimmed().isEmpty()) {
    manque = QStringLiteral("Indiquez l'objet du courrier.");
  } else {
    lecteurNombre::ReglesMontant regles;
    regles.nonNul = true;
    erreurChamp::lireMontant(_montant, messagerieFinanciereScreen::kChampMontant, regles, &manque);
  }
  if (manque.isEmpty()) return true;
  BarreMessage::montrer(this, manque, 4000, theme::kRougeErreur);
  return false;
}

QCoro::Task<> MessagerieFinanciereScreen::exporterPdf() {
  if (_pdf->estOccupe() || !valider()) co_return;
  QPointer<MessagerieFinanciereScreen> self(this);
  _pdf->setOccupe(true);
  QString copie;
  try {
    copie = rapportGenere::ecrireCopieTravail(lettreFinanciere::pdf(lettre()),
                                              QStringLiteral("messagerie_financiere"));
  } catch (const std::exception& e) {
    BarreMessage::montrer(this, QStringLiteral("Erreur lors de la génération du PDF: ") + texteErreur(e),
                          4000, theme::kRougeErreur);
  }
  _pdf->setOccupe(false);
  if (copie.isEmpty()) co_return;
  co_await rapportGenere::proposer(self.data(), copie, QStringLiteral("messagerie_financiere"));
}

QCoro::Task<> MessagerieFinanciereScreen::exporterImage() {
  if (_image->estOccupe() || !valider()) co_return;
  QPointer<MessagerieFinanciereScreen> self(this);
  _image->setOccupe(true);
  QString copie;
  try {
    const QByteArray png = lettreFinanciere::png(lettreFinanciere::pdf(lettre()), 300);
    copie = copieTravail::ecrire(png, QStringLiteral("messagerie_financiere"), QStringLiteral("png"));
    if (copie.isEmpty()) throw ErreurMeruva(QStringLiteral("Impossible d'écrire l'image."));
  } catch (const std::exception& e) {
    copie.clear();
    BarreMessage::montrer(this, QStringLiteral("Erreur lors de la génération de l'image: ") + texteErreur(e),
                          4000, theme::kRougeErreur);
  }
  _image->setOccupe(false);
  if (copie.isEmpty()) co_return;
  rapportGenere::Options o;
  o.titre = QStringLiteral("Image générée");
  o.boutons = {rapportGenere::Partager, rapportGenere::Sauvegarder, rapportGenere::Fermer};
  // A picture is not for the PDF viewer: the saved copy is told, not opened.
  o.sauvegarde = [self](const QString& travail) -> QString {
    const QString dossier = chemins::dossierDocuments(QStringLiteral("Quovane"));
    if (dossier.isEmpty()) throw ErreurMeruva(QStringLiteral("Dossier des documents introuvable."));
    const QString cible = QDir(dossier).filePath(chemins::nomFichierSur(
        QStringLiteral("messagerie_financiere_") +
        QDateTime::currentDateTime().toString(formatsDate::kFichier) + QStringLiteral(".png")));
    QFile::remove(cible);
    if (!QFile::copy(travail, cible)) throw ErreurMeruva(QStringLiteral("Impossible d'enregistrer l'image."));
    if (self)
      BarreMessage::montrer(self, QStringLiteral("Image enregistrée : ") + QDir::toNativeSeparators(cible),
                            4000, theme::kVertSucces);
    return QString();
  };
  co_await rapportGenere::proposer(self.data(), copie, std::move(o));
}
