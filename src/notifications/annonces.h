#pragma once

#include <qcoro/qcorotask.h>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QNetworkAccessManager;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class ImageAnnonce;

// One sponsored announcement: advertiser, picture, title, a description that unfolds, and the
// action button.
class AdCard : public QFrame {
  Q_OBJECT
 public:
  // `reseau` fetches the picture and must outlive the card; null: the card keeps its own.
  AdCard(const QJsonObject& annonce, QNetworkAccessManager* reseau = nullptr, QWidget* parent = nullptr);
  ~AdCard() override;

  // Whole up to 50 characters, else the first 50 followed by "...".
  static QString apercu(const QString& description);
  // The button's text for an `objectif`, in any case.
  static QString getButtonText(const QString& objectif);
  // Opens the link with the system's handler for http, https, mailto: and tel: links; anything
  // else (the link comes from the server) or a link no handler takes gives the banner.
  void launchUrl(const QString& lien);
  // The system handler, replaced by tests; gives whether the link was opened.
  static void setOuvreurLien(std::function<bool(const QUrl&)> ouvreur);

  bool imageVisible() const { return _imageOk; }
  bool imageVerifiee() const { return _imageVerifiee; }
  bool deplie() const { return _deplie; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QCoro::Task<> checkImageExists();
  void afficherDescription();

  QJsonObject _annonce;
  QPointer<QNetworkAccessManager> _reseau;
  QNetworkAccessManager* _propre = nullptr;
  ImageAnnonce* _image;
  QLabel* _description = nullptr;
  QPushButton* _suite = nullptr;
  bool _imageOk = true;
  bool _deplie = false;
  bool _verifiee = false;
  bool _fin = false;
  bool _imageVerifiee = false;
};

// The sponsored announcements that the account server publishes for every user.
class AnnoncesScreen : public QWidget {
  Q_OBJECT
 public:
  explicit AnnoncesScreen(QWidget* parent = nullptr);
  ~AnnoncesScreen() override;

  // GET of the list (15 s): the JSON list when the status is 200; throws otherwise.
  static QCoro::Task<QJsonArray> fetchAds();
  bool charge() const { return _charge; }

 private:
  QCoro::Task<> charger();
  void afficherEtat(const QString& texte);

  QNetworkAccessManager* _reseau;
  QStackedWidget* _corps;
  QLabel* _etat;
  QVBoxLayout* _liste;
  bool _charge = false;
};
