#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

// The web engine behind the embedded pages (Qt WebEngine). Built without it, `disponible` is
// false and the pages hand their address to the system browser instead.
class MoteurWeb : public QWidget {
  Q_OBJECT
 public:
  // What a failed main-frame load reports: an HTTP status (0 when none) or an engine error code.
  struct Echec {
    int status = 0;
    int code = 0;
    QString description;
  };

  MoteurWeb(bool cache, QWidget* parent = nullptr);
  ~MoteurWeb() override;
  static bool disponible();

  void charger(const QUrl& adresse);
  bool peutReculer() const;
  void reculer();
  void recharger();
  QString titre() const;
  QUrl adresse() const;

 Q_SIGNALS:
  void chargementDebute();
  void progression(int pourcent);
  void chargementTermine(bool ok);
  void titreChange(const QString& titre);
  void echec(const MoteurWeb::Echec& e);

 private:
  struct Prive;
  Prive* _d;
};
