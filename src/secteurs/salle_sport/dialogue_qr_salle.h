#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class Minuterie;
class QLabel;

// The gym's own check-in code: the web page's address with the firm, the branch and the model. In
// model C the code carries the current time and is redrawn every second while the dialog is open;
// it cannot be printed.
class DialogueQrSalle : public QDialog {
  Q_OBJECT
 public:
  // `pdf` runs with the address shown when "PDF / Partager" is pressed.
  DialogueQrSalle(QWidget* parent, QString page, QString idm, QString suc, QString modele,
                  std::function<void(const QString& url)> pdf,
                  QString titre = QStringLiteral("QR de la salle"));
  ~DialogueQrSalle() override;

  // page?idm=…&suc=…&m=…[&t=…], each value percent-encoded as a URI component.
  static QString urlPointage(const QString& page, const QString& idm, const QString& suc,
                             const QString& modele, std::optional<qint64> secondes);
  QString _buildUrl() const;
  int compteARebours() const { return _compte; }
  bool tournant() const { return _modele == QLatin1String("C"); }
  // A caption of the opener's own in place of the members' one.
  void setLegende(const QString& texte);

 private:
  void redessiner();

  QString _page, _idm, _suc, _modele;
  int _compte = 30;
  Minuterie* _tic = nullptr;
  QWidget* _code = nullptr;
  QLabel* _legende = nullptr;
  QString _legendePropre;
};
