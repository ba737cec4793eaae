#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

#include "core/chemins.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "documents/selecteur_image.h"
#include "guide/bouton_regle_flottant.h"
#include "guide/lecon_fichiers.h"
#include "guide/lecon_meruva.h"
#include "guide/lecteur_media.h"
#include "guide/pages_guide.h"
#include "guide_fixture.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/theme.h"

namespace {

// The player of the tests: records what the screen asks, and is ready, or fails, a turn later.
struct FauxLecteur : LecteurMedia {
  explicit FauxLecteur(bool v) : video(v) {}
  void setSource(const QUrl& s) override {
    sources << s;
    const bool panne = echoue;
    QTimer::singleShot(0, this, [this, panne] {
      if (panne)
        Q_EMIT echec(QStringLiteral("source illisible"));
      else
        Q_EMIT pret();
    });
  }
  void setPosition(qint64 ms) override {
    positions << ms;
    pos = ms;
  }
  void jouer() override {
    ++lectures;
    joue = true;
    Q_EMIT lectureChangee(true);
  }
  void pause() override {
    joue = false;
    Q_EMIT lectureChangee(false);
  }
  qint64 position() const override { return pos; }
  qint64 duree() const override { return 180000; }
  bool enLecture() const override { return joue; }
  QSize tailleVideo() const override { return video ? QSize(1280, 720) : QSize(); }
  QWidget* vue(QWidget* parent) override {
    if (!video) return nullptr;
    if (!surface) {
      auto* l = new QLabel(QStringLiteral("Image de la vidéo"), parent);
      l->setAlignment(Qt::AlignCenter);
      l->setStyleSheet(QStringLiteral("background: #1b2b44; color: white;"));
      surface = l;
    }
    return surface;
  }

  bool video;
  bool echoue = false;
  QList<QUrl> sources;
  QList<qint64> positions;
  int lectures = 0;
  bool joue = false;
  qint64 pos = 0;
  QPointer<QWidget> surface;
};

QList<QPointer<FauxLecteur>>& fauxLecteurs() {
  static QList<QPointer<FauxLecteur>> l;
  return l;
}
bool& prochainLecteurEchoue() {
  static bool e = false;
  return e;
}

// A peer that sends 64 KiB every 20 ms, its length announced or not; it may stop after some blocks
// and keep the connection open.
class PairLent : public QObject {
 public:
  PairLent(qint64 taille, bool longueur, int blocsAvantArret = -1)
      : _taille(taille), _longueur(longueur), _arret(blocsAvantArret) {
    _serveur.listen(QHostAddress::LocalHost, 0);
    connect(&_serveur, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = _serveur.nextPendingConnection()) servir(s);
    });
  }
  QString adresse(const QString& nom) const {
    return QStringLiteral("http://127.0.0.1:%1/medias/%2").arg(_serveur.serverPort()).arg(nom);
  }
  int connexions = 0;

 private:
  void servir(QTcpSocket* s) {
    ++connexions;
    auto demande = std::make_shared<QByteArray>();
    connect(s, &QTcpSocket::readyRead, s, [this, s, demande] {
      *demande += s->readAll();
      if (!demande->contains("\r\n\r\n") || s->property("servi").toBool()) return;
      s->setProperty("servi", true);
      QByteArray tete = "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nConnection: close\r\n";
      if (_longueur) tete += "Content-Length: " + QByteArray::number(_taille) + "\r\n";
      s->write(tete + "\r\n");
      auto envoye = std::make_shared<qint64>(0);
      auto blocs = std::make_shared<int>(0);
      auto* t = new QTimer(s);
      connect(t, &QTimer::timeout, s, [this, s, t, envoye, blocs] {
        if (_arret >= 0 && *blocs >= _arret) return;
        const qint64 n = std::min<qint64>(64 * 1024, _taille - *envoye);
        s->write(QByteArray(int(n), 'v'));
        *envoye += n;
        ++*blocs;
        if (*envoye >= _taille) {
          t->stop();
          s->disconnectFromHost();
        }
      });
      t->start(20);
    });
  }
  QTcpServer _serveur;
  qint64 _taille;
  bool _longueur;
  int _arret;
};

QJsonObject avecMedia(QJsonObject lecon, const QString& type, const QString& url) {
  lecon.insert(QStringLiteral("media"), QJsonObject{{"type", type}, {"url", url}});
  return lecon;
}

QJsonArray chapitresEssai() {
  return QJsonArray{QJsonObject{{"t", 0}, {"titre", "Ouvrir l'écran"}},
                    QJsonObject{{"t", 40}, {"titre", "Choisir la vente"}},
                    QJsonObject{{"t", 95}, {"titre", "Imprimer le ticket"}}};
}

}  // namespace

class Lecon : public TestGuide {
 protected:
  void SetUp() override {
    TestGuide::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(_telechargements.isValid());
    chemins::setDossierTelechargements(_telechargements.path());
    fauxLecteurs().clear();
    prochainLecteurEchoue() = false;
    setFabriqueLecteurMedia([](bool video) -> std::unique_ptr<LecteurMedia> {
      auto f = std::make_unique<FauxLecteur>(video);
      f->echoue = prochainLecteurEchoue();
      fauxLecteurs().append(f.get());
      return f;
    });
    partage::setAction([this](const Partage& p) {
      partages << p.texte;
      return true;
    });
    enregistrerPagesGuide();
    Pages::enregistrer(QStringLiteral("LirePDF"), [this](const QVariantMap& args) {
      pdfsLus << args.value(QStringLiteral("chemin")).toString();
      auto* w = new QWidget;
      w->setObjectName(QStringLiteral("LirePDF"));
      return w;
    });
    nav = new Navigateur;
    nav->resize(900, 700);
    auto* base = new QWidget;
    base->setObjectName(QStringLiteral("base"));
    nav->push(base);
    nav->show();
  }
  void TearDown() override {
    fermerDialogues();
    epuiserEvenements();
    delete nav;
    Pages::retirer(QStringLiteral("LirePDF"));
    setFabriqueLecteurMedia({});
    partage::setAction({});
    chemins::setDossierTelechargements(std::nullopt);
    theme::appliquer(false);
    TestGuide::TearDown();
  }
  static void fermerDialogues() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->done(QDialog::Rejected);
  }
  static QDialog* dialogue(const QString& nom) { return fenetreOuverte(nom); }
  static QString messageDe(QDialog* d) {
    auto* l = d ? d->findChild<QLabel*>(QStringLiteral("messageDialogue")) : nullptr;
    return l ? l->text() : QString();
  }
  QString media(const QString& nom) const { return _aide->adresse() + QStringLiteral("/medias/") + nom; }
  _LeconMeruva* ouvrir(const QJsonObject& lecon, const QList<QJsonObject>& lecons = {}, int chapitre = -1,
                       const QString& nomCategorie = {}) {
    QVariantList l;
    for (const QJsonObject& o : lecons) l.append(o.toVariantMap());
    nav->push(QStringLiteral("_LeconMeruva"), {{QStringLiteral("lecon"), lecon.toVariantMap()},
                                               {QStringLiteral("lecons"), l},
                                               {QStringLiteral("chapitre"), chapitre},
                                               {QStringLiteral("recherche"), QStringLiteral("ticket")},
                                               {QStringLiteral("nomCategorie"), nomCategorie}});
    epuiserEvenements();
    return qobject_cast<_LeconMeruva*>(nav->courant());
  }
  // Back one page, the page gone for good (as the event loop would delete it).
  void revenir() {
    nav->back();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    epuiserEvenements();
  }
  template <typename T = QWidget>
  static T* un(QWidget* dans, const QString& nom) {
    for (T* w : dans->findChildren<T*>(nom))
      if (w->isVisibleTo(dans->window())) return w;
    return nullptr;
  }
  void cliquer(QWidget* dans, const QString& nom) {
    auto* b = un<QAbstractButton>(dans, nom);
    ASSERT_TRUE(b) << nom.toStdString();
    b->click();
    epuiserEvenements();
  }
  QStringList fichiersMedias() const {
    return QDir(dossierMediasGuide()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  // PNGs of the window, and of the dialog over it when given, in both themes when MERUVA_CAPTURES is set.
  void capturer(const QString& nom, QWidget* feuille = nullptr) {
    if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) return;
    // The screen redraws itself in the theme's colours, then lays out.
    capturerImageDeuxThemes([&] { return imageAvec(nav, feuille, 90, PlaceDessus::Bas); },
                            QStringLiteral("lecon_") + nom, 120);
    epuiserEvenements();
  }

  Navigateur* nav = nullptr;
  QTemporaryDir _telechargements;
  QStringList partages;
  QStringList pdfsLus;
};

TEST(LeconFichiers, NomsEtExtensions) {
  EXPECT_EQ(QString::number(fnv1aGuide(QString()), 16), QStringLiteral("811c9dc5"));
  EXPECT_EQ(QString::number(fnv1aGuide(QStringLiteral("a")), 16), QStringLiteral("e40c292c"));
  // A unit above 0xFF is folded in whole, not byte by byte.
  EXPECT_NE(fnv1aGuide(QStringLiteral("é")), fnv1aGuide(QStringLiteral("\xC3\xA9")));

  const struct {
    const char* adresse;
    const char* type;
    const char* attendue;
  } cas[] = {
      {"https://aide.exemple.cd/v/cours%20un.MP4", "video", "mp4"},
      {"https://aide.exemple.cd/v/cours", "audio", "mp3"},
      {"https://aide.exemple.cd/v/photo.jpeg5", "image", "jpg"},
      {"https://aide.exemple.cd/v/guide.", "pdf", "pdf"},
      {"https://aide.exemple.cd/v/film.webm?x=1", "video", "webm"},
      {"https://aide.exemple.cd/v/a.m%2Fx", "video", "mp4"},
      {"https://aide.exemple.cd/v/", "truc", "mp4"},
  };
  for (const auto& c : cas)
    EXPECT_EQ(extensionMediaGuide(QString::fromUtf8(c.adresse), QString::fromLatin1(c.type)),
              QString::fromLatin1(c.attendue))
        << c.adresse;

  EXPECT_EQ(nomCopieTelechargementGuide(QStringLiteral("Caisse : clôture/jour"), QStringLiteral("mp4")),
            QStringLiteral("Caisse   clôture jour.mp4"));
  EXPECT_EQ(nomCopieTelechargementGuide(QStringLiteral(" :/ "), QStringLiteral("pdf")),
            QStringLiteral("tutoriel.pdf"));
  const QString remonte = nomCopieTelechargementGuide(QStringLiteral("../../etc"), QStringLiteral("pdf"));
  EXPECT_FALSE(remonte.contains(QStringLiteral("..")) || remonte.contains(QLatin1Char('/')))
      << remonte.toStdString();
}

TEST_F(Lecon, CopieLocaleNommeeDansSonDossier) {
  const QJsonObject a = avecMedia(leconEssai("12", "A"), "video", "https://aide.exemple.cd/a.mp4");
  const QJsonObject b = avecMedia(leconEssai("12", "A"), "video", "https://aide.exemple.cd/b.mp4");
  const auto na = _fichierLocal(_Lecon(a));
  const auto nb = _fichierLocal(_Lecon(b));
  ASSERT_TRUE(na && nb);
  EXPECT_NE(*na, *nb);
  EXPECT_EQ(
      QFileInfo(*na).fileName(),
      QStringLiteral("12_%1.mp4").arg(fnv1aGuide(QStringLiteral("https://aide.exemple.cd/a.mp4")), 0, 16));
  EXPECT_EQ(QFileInfo(*na).absolutePath(), QDir(dossierMediasGuide()).absolutePath());

  // An id that climbs out of the folder stays in it, cleaned.
  const auto sortie =
      _fichierLocal(_Lecon(avecMedia(leconEssai("../../x", "X"), "pdf", "https://a.cd/x.pdf")));
  ASSERT_TRUE(sortie);
  EXPECT_TRUE(QFileInfo(*sortie).fileName().startsWith(QStringLiteral("______x_")));
  EXPECT_EQ(QFileInfo(*sortie).absolutePath(), QDir(dossierMediasGuide()).absolutePath());
  EXPECT_EQ(QFileInfo(cheminPdfLectureGuide(QStringLiteral("../../x"))).fileName(),
            QStringLiteral("guide_______x.pdf"));

  // Only web addresses are kept, played or opened; no address, no copy.
  for (const char* adresse : {"file:///etc/passwd", "javascript:alert(1)", "", "ftp://a.cd/x.mp4"})
    EXPECT_FALSE(
        _fichierLocal(_Lecon(avecMedia(leconEssai("1", "L"), "video", QString::fromLatin1(adresse)))))
        << adresse;
  EXPECT_FALSE(_fichierLocal(_Lecon(leconEssai("1", "Sans média"))));
}

TEST_F(Lecon, OuvertureVueEtListeDesVues) {
  QStringList vus;
  for (int i = 0; i < 50; ++i) vus << QStringLiteral("v%1").arg(i);
  PreferencesStore::instance().setStringList(QStringLiteral("guide_vus"), vus);
  _LeconMeruva* l = ouvrir(leconEssai("v29", "Trentième"));
  ASSERT_TRUE(l);
  ASSERT_TRUE(attendrePostes(QStringLiteral("vue"), 1));
  EXPECT_EQ(postes(QStringLiteral("vue")).first().value(QStringLiteral("lecon")).toString(),
            QStringLiteral("v29"));
  EXPECT_FALSE(postes(QStringLiteral("vue")).first().value(QStringLiteral("appareil")).toString().isEmpty());
  QStringList attendu = vus;
  attendu.removeAt(29);
  attendu.prepend(QStringLiteral("v29"));
  EXPECT_EQ(PreferencesStore::instance().getStringList(QStringLiteral("guide_vus")).value_or(QStringList()),
            attendu);
  // A new id pushes the oldest out: still 50.
  revenir();
  ouvrir(leconEssai("neuf", "Neuve"));
  const QStringList apres =
      PreferencesStore::instance().getStringList(QStringLiteral("guide_vus")).value_or(QStringList());
  EXPECT_EQ(apres.size(), 50);
  EXPECT_EQ(apres.first(), QStringLiteral("neuf"));
  EXPECT_FALSE(apres.contains(QStringLiteral("v49")));
}

TEST_F(Lecon, ChapitreDeDepart) {
  QJsonObject video = avecMedia(leconEssai("12", "Imprimer un ticket"), "video", media("ticket.mp4"));
  video.insert(QStringLiteral("chapitres"), chapitresEssai());
  _LeconMeruva* l = ouvrir(video, {}, 2);
  ASSERT_TRUE(l);
  ASSERT_TRUE(attendreQue([&] { return l->findChild<QWidget*>(QStringLiteral("lecteurVideo")) != nullptr; }));
  FauxLecteur* f = fauxLecteurs().value(0);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->sources, QList<QUrl>{QUrl(media("ticket.mp4"))});
  EXPECT_EQ(f->positions, QList<qint64>{95000});
  EXPECT_EQ(f->lectures, 1);
  const auto titres = l->findChildren<QLabel*>(QStringLiteral("titreChapitre"));
  ASSERT_EQ(titres.size(), 3);
  EXPECT_TRUE(titres[2]->font().bold());
  EXPECT_FALSE(titres[1]->font().bold());
  // A chapter row plays from its start.
  cliquer(l, QStringLiteral("chapitre_1"));
  EXPECT_EQ(f->positions.last(), 40000);
  EXPECT_EQ(f->lectures, 2);
  capturer(QStringLiteral("video"));

  QJsonObject audio = avecMedia(leconEssai("l3", "Ouvrir la caisse"), "audio", media("caisse.mp3"));
  audio.insert(QStringLiteral("chapitres"), chapitresEssai());
  for (const auto& [chapitre, texte, debut] :
       {std::tuple{2, "Écouter à partir de 1:35", 95000}, std::tuple{-1, "Écouter le tutoriel", 0},
        std::tuple{3, "Écouter le tutoriel", 0}}) {
    fauxLecteurs().clear();
    _LeconMeruva* a = ouvrir(audio, {}, chapitre);
    ASSERT_TRUE(a);
    auto* b = un<QPushButton>(a, QStringLiteral("ecouterLecon"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->text(), QString::fromUtf8(texte));
    if (chapitre == 2) capturer(QStringLiteral("audio"));
    b->click();
    ASSERT_TRUE(attendreQue([] { return !fauxLecteurs().isEmpty(); }));
    FauxLecteur* fa = fauxLecteurs().value(0);
    ASSERT_TRUE(fa);
    EXPECT_EQ(fa->sources.value(0), QUrl(media("caisse.mp3")));
    EXPECT_EQ(fa->positions.value(0), debut);
    EXPECT_EQ(fa->lectures, 1);
    revenir();
  }

  // Beyond the chapters or without one, the video waits for the user at 0.
  for (int chapitre : {-1, 7}) {
    fauxLecteurs().clear();
    _LeconMeruva* v = ouvrir(video, {}, chapitre);
    ASSERT_TRUE(
        attendreQue([&] { return v->findChild<QWidget*>(QStringLiteral("lecteurVideo")) != nullptr; }));
    EXPECT_EQ(v->_debut(), 0);
    EXPECT_TRUE(fauxLecteurs().value(0)->positions.isEmpty());
    EXPECT_EQ(fauxLecteurs().value(0)->lectures, 0);
    revenir();
  }
}

TEST_F(Lecon, VideoQuiNeSeChargePas) {
  prochainLecteurEchoue() = true;
  _LeconMeruva* l = ouvrir(avecMedia(leconEssai("12", "Imprimer"), "video", media("ticket.mp4")));
  ASSERT_TRUE(attendreQue([&] { return l->erreurVideo().has_value(); }));
  auto* t = un<QLabel>(l, QStringLiteral("erreurVideo"));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->text(), QStringLiteral("La vidéo ne se charge pas : vérifiez votre connexion."));
  EXPECT_FALSE(l->video());
  // The rest works: the answer block is there.
  EXPECT_TRUE(un(l, QStringLiteral("reponseOui")));
}

TEST_F(Lecon, CopieHorsLigneAvecEtSansLongueur) {
  for (const bool longueur : {true, false}) {
    SCOPED_TRACE(longueur ? "longueur annoncée" : "sans longueur");
    PairLent pair(640 * 1024, longueur);
    _LeconMeruva* l = ouvrir(avecMedia(leconEssai(longueur ? "a1" : "a2", "Caisse : clôture/jour"), "video",
                                       pair.adresse(QStringLiteral("cours.mp4"))));
    ASSERT_TRUE(l);
    auto* bouton = un<QToolButton>(l, QStringLiteral("telechargerLecon"));
    ASSERT_TRUE(bouton);
    EXPECT_EQ(bouton->toolTip(), QStringLiteral("Télécharger"));
    bouton->click();
    double max = -1;
    bool partiel = false;
    bool tourne = false;
    ASSERT_TRUE(attendreQue([&] {
      if (l->progression()) {
        max = std::max(max, *l->progression());
        partiel = partiel || (*l->progression() > 0 && *l->progression() < 0.99);
        tourne = tourne || (*l->progression() == 0 && un(l, QStringLiteral("progressionCopie")) &&
                            !un(l, QStringLiteral("telechargerLecon")));
      }
      return dialogue(QStringLiteral("dialogueTutorielTelecharge")) != nullptr;
    }));
    EXPECT_LE(max, 0.99);
    EXPECT_TRUE(tourne);
    if (longueur)
      EXPECT_TRUE(partiel);
    else
      EXPECT_EQ(max, 0.0);
    const QString copie = QDir(_telechargements.path()).filePath(QStringLiteral("Caisse   clôture jour.mp4"));
    EXPECT_EQ(messageDe(dialogue(QStringLiteral("dialogueTutorielTelecharge"))),
              QStringLiteral("Copie enregistrée : ") + QDir::toNativeSeparators(copie) +
                  QStringLiteral("\n\nLe tutoriel reste aussi dans MERUVA et se regarde sans connexion."));
    EXPECT_EQ(QFileInfo(copie).size(), 640 * 1024);
    ASSERT_TRUE(l->local());
    EXPECT_EQ(QFileInfo(*l->local()).size(), 640 * 1024);
    EXPECT_FALSE(l->progression());
    EXPECT_EQ(un<QToolButton>(l, QStringLiteral("telechargerLecon"))->toolTip(),
              QStringLiteral("Téléchargée : enregistrer une copie"));
    fermerDialogues();
    revenir();
    QFile::remove(copie);
  }
  ASSERT_TRUE(attendrePostes(QStringLiteral("telechargement"), 2));
}

// No place for the copy: a web address goes to the browser; any other address is opened nowhere.
TEST_F(Lecon, SansDossierDeCopieLeNavigateur) {
  QStringList ouvertes;
  ouvreurLien::setOuverture([&](const QString& a) {
    ouvertes << a;
    return true;
  });
  _LeconMeruva* fichier =
      ouvrir(avecMedia(leconEssai("x1", "Local"), "video", QStringLiteral("file:///etc/passwd")));
  cliquer(fichier, QStringLiteral("telechargerLecon"));
  EXPECT_TRUE(ouvertes.isEmpty());
  EXPECT_FALSE(fichier->progression());
  revenir();
  // guide_medias cannot be made: a file stands in its place.
  QFile bouchon(QDir(chemins::dossierDonnees()).filePath(QStringLiteral("guide_medias")));
  ASSERT_TRUE(bouchon.open(QIODevice::WriteOnly));
  bouchon.close();
  _LeconMeruva* l = ouvrir(avecMedia(leconEssai("x2", "Web"), "pdf", media("rapports.pdf")));
  cliquer(l, QStringLiteral("telechargerLecon"));
  EXPECT_EQ(ouvertes, QStringList{media("rapports.pdf")});
  EXPECT_FALSE(l->progression());
  EXPECT_FALSE(dialogue(QStringLiteral("dialogueTelechargementImpossible")));
  ouvreurLien::setOuverture({});
}

// The help server's media sent in chunks, without a length: the ring turns to the end, the picture
// comes whole.
TEST_F(Lecon, MediaDuServeurSansLongueur) {
  const QString adresse = media(QStringLiteral("sans-longueur/logo.png"));
  _LeconMeruva* l = ouvrir(avecMedia(leconEssai("s1", "Logo"), "image", adresse));
  ASSERT_TRUE(attendreQue([&] { return un(l, QStringLiteral("imageLecon")) != nullptr; }));
  cliquer(l, QStringLiteral("telechargerLecon"));
  bool jamaisDeValeur = true;
  ASSERT_TRUE(attendreQue([&] {
    if (l->progression() && *l->progression() != 0) jamaisDeValeur = false;
    return dialogue(QStringLiteral("dialogueTutorielTelecharge")) != nullptr;
  }));
  EXPECT_TRUE(jamaisDeValeur);
  ASSERT_TRUE(l->local());
  const QList<RequeteHttp> recues = aide().requetesRecues(QStringLiteral("/medias/sans-longueur/logo.png"));
  ASSERT_EQ(recues.size(), 2);  // the picture shown, then the copy
  QPixmap copie(*l->local());
  EXPECT_EQ(copie.size(), QSize(640, 360));
  EXPECT_EQ(QFileInfo(*l->local()).suffix(), QStringLiteral("png"));
}

TEST_F(Lecon, SecondAppuiEtSansDossierTelechargements) {
  const QJsonObject pdf = avecMedia(leconEssai("l4", "Lire le rapport"), "pdf", media("rapports.pdf"));
  _LeconMeruva* l = ouvrir(pdf);
  cliquer(l, QStringLiteral("telechargerLecon"));
  ASSERT_TRUE(attendreQue([&] { return dialogue(QStringLiteral("dialogueTutorielTelecharge")) != nullptr; }));
  fermerDialogues();
  const QString copie = QDir(_telechargements.path()).filePath(QStringLiteral("Lire le rapport.pdf"));
  ASSERT_TRUE(QFile::remove(copie));
  const int medias = aide().requetesRecues(QStringLiteral("/medias/rapports.pdf")).size();
  EXPECT_EQ(medias, 1);

  // The copy exists: nothing is downloaded, the event is sent again, another copy goes to Downloads.
  cliquer(l, QStringLiteral("telechargerLecon"));
  ASSERT_TRUE(attendreQue([&] { return dialogue(QStringLiteral("dialogueTutorielTelecharge")) != nullptr; }));
  EXPECT_TRUE(QFileInfo::exists(copie));
  EXPECT_EQ(aide().requetesRecues(QStringLiteral("/medias/rapports.pdf")).size(), medias);
  ASSERT_TRUE(attendrePostes(QStringLiteral("telechargement"), 2));
  EXPECT_EQ(postes(QStringLiteral("telechargement")).last().value(QStringLiteral("lecon")).toString(),
            QStringLiteral("l4"));
  fermerDialogues();

  chemins::setDossierTelechargements(QString());
  cliquer(l, QStringLiteral("telechargerLecon"));
  ASSERT_TRUE(attendreQue([&] { return dialogue(QStringLiteral("dialogueTutorielTelecharge")) != nullptr; }));
  EXPECT_EQ(messageDe(dialogue(QStringLiteral("dialogueTutorielTelecharge"))),
            QStringLiteral("Le tutoriel est gardé dans MERUVA : il se regarde maintenant sans connexion."));
}

TEST_F(Lecon, CopieRefuseeOuInterrompue) {
  _LeconMeruva* l = ouvrir(avecMedia(leconEssai("l9", "Absent"), "video", media("absent.mp4")));
  cliquer(l, QStringLiteral("telechargerLecon"));
  ASSERT_TRUE(
      attendreQue([&] { return dialogue(QStringLiteral("dialogueTelechargementImpossible")) != nullptr; }));
  EXPECT_EQ(messageDe(dialogue(QStringLiteral("dialogueTelechargementImpossible"))),
            QStringLiteral("Vérifiez votre connexion et réessayez.\n\nTéléchargement refusé (404)."));
  capturer(QStringLiteral("telechargement_impossible"),
           dialogue(QStringLiteral("dialogueTelechargementImpossible")));
  EXPECT_TRUE(fichiersMedias().isEmpty());
  EXPECT_FALSE(l->progression());
  EXPECT_FALSE(l->local());
  EXPECT_TRUE(un(l, QStringLiteral("telechargerLecon")));
  fermerDialogues();
  revenir();

  // A peer that stops sending: after a minute without data the copy gives up, leaving nothing.
  PairLent muet(640 * 1024, true, 2);
  l = ouvrir(avecMedia(leconEssai("l10", "Muet"), "video", muet.adresse(QStringLiteral("muet.mp4"))));
  cliquer(l, QStringLiteral("telechargerLecon"));
  ASSERT_TRUE(attendreQue([&] { return muet.connexions > 0; }));
  ASSERT_TRUE(attendreQue([&] { return l->progression().has_value(); }));
  ASSERT_TRUE(l->progression());
  avancerHorloge(59000);
  EXPECT_FALSE(dialogue(QStringLiteral("dialogueTelechargementImpossible")));
  avancerHorloge(1500);
  ASSERT_TRUE(
      attendreQue([&] { return dialogue(QStringLiteral("dialogueTelechargementImpossible")) != nullptr; }));
  EXPECT_TRUE(messageDe(dialogue(QStringLiteral("dialogueTelechargementImpossible")))
                  .startsWith(QStringLiteral("Vérifiez votre connexion et réessayez.\n\n")));
  EXPECT_TRUE(fichiersMedias().isEmpty());
  EXPECT_FALSE(l->progression());
}

TEST_F(Lecon, CopieFinieApresLaFermeture) {
  PairLent pair(640 * 1024, true);
  _LeconMeruva* l =
      ouvrir(avecMedia(leconEssai("f1", "Fermée"), "audio", pair.adresse(QStringLiteral("f.mp3"))));
  cliquer(l, QStringLiteral("telechargerLecon"));
  ASSERT_TRUE(attendreQue([&] { return pair.connexions > 0; }));
  revenir();
  epuiserEvenements();
  // Finished and reported, but no dialog and no copy in Downloads.
  ASSERT_TRUE(attendreQue([&] { return fichiersMedias().size() == 1; }));
  ASSERT_TRUE(attendrePostes(QStringLiteral("telechargement"), 1));
  laisserPasserTempsReel(50);  // a dialog, were one opened for the closed lesson, would show meanwhile
  EXPECT_FALSE(dialogue(QStringLiteral("dialogueTutorielTelecharge")));
  EXPECT_TRUE(QDir(_telechargements.path()).isEmpty());
}

TEST_F(Lecon, ChaqueMediaDepuisSaCopieSansReseau) {
  const QList<QJsonObject> lecons{avecMedia(leconEssai("m1", "Vidéo"), "video", media("ticket.mp4")),
                                  avecMedia(leconEssai("m2", "Son"), "audio", media("caisse.mp3")),
                                  avecMedia(leconEssai("m3", "PDF"), "pdf", media("rapports.pdf")),
                                  avecMedia(leconEssai("m4", "Image"), "image", media("logo.png"))};
  // The copies first, while the server answers; then it stops.
  for (const QJsonObject& o : lecons) {
    _LeconMeruva* l = ouvrir(o);
    cliquer(l, QStringLiteral("telechargerLecon"));
    ASSERT_TRUE(
        attendreQue([&] { return dialogue(QStringLiteral("dialogueTutorielTelecharge")) != nullptr; }));
    fermerDialogues();
    revenir();
  }
  aide().arreter();
  fauxLecteurs().clear();
  QList<std::optional<QString>> copies;
  for (const QJsonObject& o : lecons) copies << _fichierLocal(_Lecon(o));

  _LeconMeruva* v = ouvrir(lecons[0]);
  ASSERT_TRUE(attendreQue([&] { return v->findChild<QWidget*>(QStringLiteral("lecteurVideo")) != nullptr; }));
  EXPECT_EQ(fauxLecteurs().value(0)->sources.value(0), QUrl::fromLocalFile(*copies[0]));
  revenir();

  _LeconMeruva* a = ouvrir(lecons[1]);
  cliquer(a, QStringLiteral("ecouterLecon"));
  EXPECT_EQ(fauxLecteurs().value(1)->sources.value(0), QUrl::fromLocalFile(*copies[1]));
  revenir();

  _LeconMeruva* p = ouvrir(lecons[2]);
  cliquer(p, QStringLiteral("lirePdf"));
  ASSERT_TRUE(attendreQue([&] { return !pdfsLus.isEmpty(); }));
  EXPECT_EQ(pdfsLus.value(0), *copies[2]);
  revenir();
  ASSERT_TRUE(attendreQue([&] { return !p->pdfEnCours(); }));
  revenir();

  _LeconMeruva* i = ouvrir(lecons[3]);
  auto* image = i->findChild<QWidget*>(QStringLiteral("imageLecon"));
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->isVisibleTo(i));
  EXPECT_GT(image->height(), 100);
}

TEST_F(Lecon, PdfLuOuEnPanne) {
  _LeconMeruva* l = ouvrir(avecMedia(leconEssai("l4", "Lire le rapport"), "pdf", media("rapports.pdf")));
  capturer(QStringLiteral("pdf"));
  auto* b = un<QPushButton>(l, QStringLiteral("lirePdf"));
  b->click();
  EXPECT_TRUE(l->pdfEnCours());
  EXPECT_FALSE(b->isEnabled());
  ASSERT_TRUE(attendreQue([&] { return !pdfsLus.isEmpty(); }));
  EXPECT_EQ(pdfsLus.value(0), cheminPdfLectureGuide(QStringLiteral("l4")));
  EXPECT_TRUE(QFile(pdfsLus.value(0)).open(QIODevice::ReadOnly));
  EXPECT_TRUE(l->pdfEnCours());  // until the reader is closed
  revenir();
  ASSERT_TRUE(attendreQue([&] { return !l->pdfEnCours(); }));
  EXPECT_TRUE(b->isEnabled());

  revenir();
  l = ouvrir(avecMedia(leconEssai("l5", "Absent"), "pdf", media("absent.pdf")));
  cliquer(l, QStringLiteral("lirePdf"));
  ASSERT_TRUE(attendreQue([&] { return !l->pdfEnCours(); }));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Le PDF ne se charge pas : vérifiez votre connexion."));
  EXPECT_EQ(pdfsLus.size(), 1);
  EXPECT_TRUE(un<QPushButton>(l, QStringLiteral("lirePdf"))->isEnabled());
}

TEST_F(Lecon, AvisSuggestionsEtPartage) {
  QJsonObject moi = avecMedia(leconEssai("12", "Imprimer un ticket", "c2"), "image", media("logo.png"));
  moi.insert(QStringLiteral("etapes"), QJsonArray{QJsonObject{{"texte", "Ouvrez la vente."}},
                                                  QJsonObject{{"texte", "Touchez « Réimprimer »."}}});
  moi.insert(QStringLiteral("description"), QStringLiteral("Pour un client qui a perdu son ticket."));
  moi.insert(QStringLiteral("vues"), 3);
  const QJsonObject autre = leconEssai("l2", "Changer le logo", "c2");
  const QJsonObject loin = leconEssai(7, "Ouvrir la caisse", "c1");
  const QJsonObject quatre = leconEssai("l8", "Quatrième");
  // Numbers and texts compare as text; a lesson listed twice may be suggested twice.
  const QJsonObject memeId = leconEssai(12, "Moi encore");
  _LeconMeruva* l = ouvrir(moi, {memeId, autre, moi, loin, autre, quatre}, -1, QStringLiteral("Impression"));
  ASSERT_TRUE(l);
  EXPECT_EQ(un<QLabel>(l, QStringLiteral("infosLecon"))->text(),
            QStringLiteral("Catégorie : Impression · Secteur : Tous les secteurs"));
  EXPECT_EQ(un<QLabel>(l, QStringLiteral("compteursLecon"))->text(), QStringLiteral("3 vues"));
  EXPECT_TRUE(un(l, QStringLiteral("etape_2")));
  ASSERT_TRUE(attendreQue([&] { return un(l, QStringLiteral("imageLecon")) != nullptr; }));
  capturer(QStringLiteral("image"));
  cliquer(l, QStringLiteral("reponseNon"));
  EXPECT_EQ(l->regle(), std::optional<bool>(false));
  QStringList titres;
  for (QLabel* t : l->findChildren<QLabel*>(QStringLiteral("titreSuggestion"))) titres << t->text();
  EXPECT_EQ(titres, (QStringList{"Changer le logo", "Ouvrir la caisse", "Changer le logo"}));
  EXPECT_TRUE(un(l, QStringLiteral("enteteSuggestions")));
  EXPECT_TRUE(un(l, QStringLiteral("parlerSupport")));
  EXPECT_EQ(l->boutonFlottant()->etat(), QStringLiteral("rien"));
  ASSERT_TRUE(attendrePostes(QStringLiteral("avis"), 1));
  EXPECT_EQ(postes(QStringLiteral("avis")).first().value(QStringLiteral("regle")), QJsonValue(false));
  l->defilement()->verticalScrollBar()->setValue(l->defilement()->verticalScrollBar()->maximum());
  capturer(QStringLiteral("suggestions"));

  cliquer(l, QStringLiteral("partagerLecon"));
  ASSERT_EQ(partages.size(), 1);
  EXPECT_EQ(partages[0], QStringLiteral("Imprimer un ticket\n") + lienPublicLecon(QStringLiteral("12")));

  // A suggestion of the same category keeps its name; another loses it; the list goes on.
  cliquer(l, QStringLiteral("suggestion_0"));
  auto* s = qobject_cast<_LeconMeruva*>(nav->courant());
  ASSERT_TRUE(s);
  EXPECT_EQ(nav->profondeur(), 2);
  EXPECT_EQ(s->_l().titre(), QStringLiteral("Changer le logo"));
  EXPECT_EQ(un<QLabel>(s, QStringLiteral("infosLecon"))->text(),
            QStringLiteral("Catégorie : Impression · Secteur : Tous les secteurs"));
  EXPECT_FALSE(s->regle());  // asked again
  cliquer(s, QStringLiteral("reponseNon"));
  cliquer(s, QStringLiteral("suggestion_2"));
  s = qobject_cast<_LeconMeruva*>(nav->courant());
  EXPECT_EQ(s->_l().titre(), QStringLiteral("Ouvrir la caisse"));
  EXPECT_EQ(un<QLabel>(s, QStringLiteral("infosLecon"))->text(),
            QStringLiteral("Secteur : Tous les secteurs"));

  // Alone in its list: no heading, only the support.
  revenir();
  _LeconMeruva* seule = ouvrir(moi, {moi});
  cliquer(seule, QStringLiteral("reponseNon"));
  EXPECT_FALSE(un(seule, QStringLiteral("enteteSuggestions")));
  EXPECT_TRUE(un(seule, QStringLiteral("parlerSupport")));
  EXPECT_FALSE(un(seule, QStringLiteral("reponseOui")));
  // Opened again, the question is asked again.
  revenir();
  seule = ouvrir(moi, {moi});
  cliquer(seule, QStringLiteral("reponseOui"));
  EXPECT_EQ(un<QLabel>(seule, QStringLiteral("merciLecon"))->text(),
            QStringLiteral("Merci ! Bonne continuation."));
  ASSERT_TRUE(attendrePostes(QStringLiteral("avis"), 4));
  EXPECT_EQ(postes(QStringLiteral("avis")).last().value(QStringLiteral("regle")), QJsonValue(true));
}

TEST_F(Lecon, PastilleFlottante) {
  // Short: the end is in view, the pill never shows.
  _LeconMeruva* court = ouvrir(leconEssai("c1", "Court"));
  epuiserEvenements();
  avancerHorloge(1600);
  EXPECT_EQ(court->boutonFlottant()->etat(), QStringLiteral("rien"));
  revenir();

  QJsonObject long_ = leconEssai("g1", "Long");
  QJsonArray etapes;
  for (int i = 0; i < 60; ++i)
    etapes.append(QJsonObject{{"texte", QStringLiteral("Étape numéro %1").arg(i + 1)}});
  long_.insert(QStringLiteral("etapes"), etapes);
  _LeconMeruva* l = ouvrir(long_, {leconEssai("g2", "Voisine")});
  epuiserEvenements();
  BoutonRegleFlottant* b = l->boutonFlottant();
  QScrollBar* barre = l->defilement()->verticalScrollBar();
  ASSERT_GT(barre->maximum(), 1000);
  EXPECT_EQ(b->etat(), QStringLiteral("question"));
  capturer(QStringLiteral("pastille"));
  barre->setValue(barre->maximum() - 199);
  EXPECT_EQ(b->etat(), QStringLiteral("rien"));
  barre->setValue(barre->maximum() - 200);
  EXPECT_EQ(b->etat(), QStringLiteral("question"));
  barre->setValue(0);

  // Dismissed: nothing changes, nothing is sent.
  QDialog* feuille = b->_ouvrir();
  epuiserEvenements();
  capturer(QStringLiteral("pastille_feuille"), feuille);
  feuille->reject();
  epuiserEvenements();
  EXPECT_FALSE(l->regle());
  EXPECT_EQ(b->etat(), QStringLiteral("question"));

  // "No": recorded, and the list goes to its end where the suggestions are.
  feuille = b->_ouvrir();
  epuiserEvenements();
  feuille->findChild<QPushButton*>(QStringLiteral("feuilleNon"))->click();
  epuiserEvenements();
  EXPECT_EQ(l->regle(), std::optional<bool>(false));
  EXPECT_EQ(b->etat(), QStringLiteral("rien"));
  ASSERT_TRUE(b->defilementFin());
  b->defilementFin()->setCurrentTime(450);
  EXPECT_EQ(barre->value(), barre->maximum());
  EXPECT_TRUE(un(l, QStringLiteral("enteteSuggestions")));
  ASSERT_TRUE(attendrePostes(QStringLiteral("avis"), 1));
  revenir();

  // "Yes": thanks for 2.5 s, then nothing.
  l = ouvrir(long_);
  epuiserEvenements();
  b = l->boutonFlottant();
  feuille = b->_ouvrir();
  epuiserEvenements();
  feuille->findChild<QPushButton*>(QStringLiteral("feuilleOui"))->click();
  epuiserEvenements();
  EXPECT_EQ(l->regle(), std::optional<bool>(true));
  EXPECT_EQ(b->etat(), QStringLiteral("merci"));
  capturer(QStringLiteral("pastille_merci"));
  avancerHorloge(2400);
  EXPECT_EQ(b->etat(), QStringLiteral("merci"));
  avancerHorloge(200);
  EXPECT_EQ(b->etat(), QStringLiteral("rien"));
  ASSERT_TRUE(attendrePostes(QStringLiteral("avis"), 2));
  EXPECT_EQ(postes(QStringLiteral("avis")).size(), 2);
}

// The platform's player behind the interface: a file that is no video is refused, not played.
TEST_F(Lecon, LecteurDeLaPlateformeRefuseUnFichierIllisible) {
  setFabriqueLecteurMedia({});
  const QString faux = QDir(dossier()).filePath(QStringLiteral("pas_une_video.mp4"));
  QFile f(faux);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(4096, 'x'));
  f.close();
  std::unique_ptr<LecteurMedia> lecteur = creerLecteurMedia(true);
  QWidget hote;
  ASSERT_TRUE(lecteur->vue(&hote));
  EXPECT_EQ(lecteur->vue(&hote), lecteur->vue(&hote));
  bool pret = false, echec = false;
  QObject::connect(lecteur.get(), &LecteurMedia::pret, [&] { pret = true; });
  QObject::connect(lecteur.get(), &LecteurMedia::echec, [&] { echec = true; });
  lecteur->setSource(QUrl::fromLocalFile(faux));
  ASSERT_TRUE(attendreQue([&] { return pret || echec; }));
  EXPECT_TRUE(echec);
  EXPECT_FALSE(lecteur->enLecture());
  EXPECT_FALSE(creerLecteurMedia(false)->vue(&hote));
}
