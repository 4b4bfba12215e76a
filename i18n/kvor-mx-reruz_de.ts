<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutBox</name>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source> (not there yet)</source>
        <translation> (noch nicht vorhanden)</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>Service and monitoring tool for K-VOR-MX CCD line sensors on RS-232.</source>
        <translation>Service- und Überwachungsprogramm für K-VOR-MX-CCD-Zeilensensoren an RS-232.</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Build:</source>
        <translation>Build:</translation>
    </message>
    <message>
        <source>Qt:</source>
        <translation>Qt:</translation>
    </message>
    <message>
        <source>%1 (built with %2)</source>
        <translation>%1 (erstellt mit %2)</translation>
    </message>
    <message>
        <source>QCustomPlot:</source>
        <translation>QCustomPlot:</translation>
    </message>
    <message>
        <source>Licence:</source>
        <translation>Lizenz:</translation>
    </message>
    <message>
        <source>GNU GPL version 3 or later (GPL-3.0-or-later)</source>
        <translation>GNU GPL Version 3 oder später (GPL-3.0-or-later)</translation>
    </message>
    <message>
        <source>
read from %1 until it is written</source>
        <translation>
bis zum ersten Schreiben gelesen aus %1</translation>
    </message>
    <message>
        <source>Settings:</source>
        <translation>Einstellungen:</translation>
    </message>
    <message>
        <source>Service settings:</source>
        <translation>Service-Einstellungen:</translation>
    </message>
    <message>
        <source>Port bindings:</source>
        <translation>Port-Zuordnungen:</translation>
    </message>
    <message>
        <source>Recorder file:</source>
        <translation>Recorder-Datei:</translation>
    </message>
    <message>
        <source>Program folder:</source>
        <translation>Programmordner:</translation>
    </message>
</context>
<context>
    <name>CalibPage</name>
    <message>
        <source>Calibration</source>
        <translation>Kalibrierung</translation>
    </message>
    <message>
        <source>Calibration caption</source>
        <translation>Überschrift Kalibrierung</translation>
    </message>
    <message>
        <source>Sensor information</source>
        <translation>Sensorinformation</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>Sensor</translation>
    </message>
    <message>
        <source>Sensor settings</source>
        <translation>Sensoreinstellungen</translation>
    </message>
    <message>
        <source>um-Slope [µm/pixel]</source>
        <translation>µm-Steigung [µm/Pixel]</translation>
    </message>
    <message>
        <source>Slope</source>
        <translation>Steigung</translation>
    </message>
    <message>
        <source>um-Offset [µm]</source>
        <translation>µm-Offset [µm]</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>CCD receiver</source>
        <translation>CCD-Empfänger</translation>
    </message>
    <message>
        <source>CCD operation mode</source>
        <translation>CCD-Betriebsart</translation>
    </message>
    <message>
        <source>CCD-OP-Mode</source>
        <translation>CCD-Betriebsart</translation>
    </message>
    <message>
        <source>Linearisation table</source>
        <translation>Linearisierungstabelle</translation>
    </message>
    <message>
        <source>X-FLASH</source>
        <translation>X-FLASH</translation>
    </message>
    <message>
        <source>WRITE X-FLASH</source>
        <translation>X-FLASH SCHREIBEN</translation>
    </message>
    <message>
        <source>READ X-FLASH</source>
        <translation>X-FLASH LESEN</translation>
    </message>
    <message>
        <source>No information avialable!</source>
        <translation>Keine Information verfügbar!</translation>
    </message>
</context>
<context>
    <name>ConnectionDialog</name>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Link kind</source>
        <translation>Verbindungsart</translation>
    </message>
    <message>
        <source>RS-232</source>
        <translation>RS-232</translation>
    </message>
    <message>
        <source>TCP/IP</source>
        <translation>TCP/IP</translation>
    </message>
    <message>
        <source>COM port</source>
        <translation>COM-Port</translation>
    </message>
    <message>
        <source>Baud rate</source>
        <translation>Baudrate</translation>
    </message>
    <message>
        <source>Change sensor baud rate</source>
        <translation>Sensor-Baudrate ändern</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>Device of the COM port</source>
        <translation>Gerät des COM-Ports</translation>
    </message>
    <message>
        <source>Port hint</source>
        <translation>Port-Hinweis</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Address history</source>
        <translation>Zuletzt benutzte Adressen</translation>
    </message>
    <message>
        <source>TCP port</source>
        <translation>TCP-Port</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Protocol of the serial device server</source>
        <translation>Protokoll des seriellen Geräteservers</translation>
    </message>
    <message>
        <source>raw</source>
        <translation>raw</translation>
    </message>
    <message>
        <source>RFC 2217</source>
        <translation>RFC 2217</translation>
    </message>
    <message>
        <source>Network hint</source>
        <translation>Netzwerk-Hinweis</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Connection status</source>
        <translation>Verbindungsstatus</translation>
    </message>
    <message>
        <source>Try to connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Help text 3</source>
        <translation>Hilfetext 3</translation>
    </message>
</context>
<context>
    <name>Graphs</name>
    <message>
        <source>pixel</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>intensity</source>
        <translation>Intensität</translation>
    </message>
    <message>
        <source>sample index</source>
        <translation>Messpunkt</translation>
    </message>
    <message>
        <source>intensity / pixel</source>
        <translation>Intensität / Pixel</translation>
    </message>
    <message>
        <source>upper limit</source>
        <translation>obere Grenze</translation>
    </message>
    <message>
        <source>lower limit</source>
        <translation>untere Grenze</translation>
    </message>
    <message>
        <source>set-point</source>
        <translation>Sollwert</translation>
    </message>
    <message>
        <source>value</source>
        <translation>Messwert</translation>
    </message>
    <message>
        <source>analog 1</source>
        <translation>Analog 1</translation>
    </message>
    <message>
        <source>analog 2</source>
        <translation>Analog 2</translation>
    </message>
    <message>
        <source>samples, newest at the left</source>
        <translation>Messwerte, neuester links</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>VIDEO-GRAPH-WINDOW:
Visualizes the actual video signal
of the CCD-sensor. The video signal
represents the analog-value of each pixel.
Because of the limited baudrate of the
serial RS232 interface, the graph is
refreshed slowly.
</source>
        <translation>VIDEO-GRAFIK:
Zeigt das aktuelle Videosignal des
CCD-Sensors. Das Videosignal gibt den
Analogwert jedes Pixels wieder.
Wegen der begrenzten Baudrate der
seriellen RS232-Schnittstelle wird die
Grafik nur langsam aufgefrischt.
</translation>
    </message>
    <message>
        <source>RUN-BUTTON:
Start the continuosly serial RS232-data-
transfer between PC and K-VOR sensor...
A frame of 16 meas.-values is transferred!</source>
        <translation>RUN-TASTE:
Startet die fortlaufende serielle RS232-
Übertragung zwischen PC und K-VOR-Sensor.
Ein Frame mit 16 Messwerten wird übertragen!</translation>
    </message>
    <message>
        <source>STOP-BUTTON:
Stops the serial RS232-data-transfer
between PC and K-VOR sensor.</source>
        <translation>STOP-TASTE:
Beendet die serielle RS232-Übertragung
zwischen PC und K-VOR-Sensor.</translation>
    </message>
    <message>
        <source>VIDEO-BUTTON:
Transfer video-signal (pixel information)
= intensity profile at CCD-line, via
serial communication interface to PC.</source>
        <translation>VIDEO-TASTE:
Überträgt das Videosignal (Pixelwerte)
= Intensitätsprofil der CCD-Zeile über
die serielle Schnittstelle zum PC.</translation>
    </message>
    <message>
        <source>RESET-BUTTON:
Reset the actual maxima und minima
values at the K-VOR-hardware.
No software/hardware reset is done !</source>
        <translation>RESET-TASTE:
Setzt die aktuellen Maximal- und Minimal-
werte in der K-VOR-Hardware zurück.
Es erfolgt kein Software-/Hardware-Reset!</translation>
    </message>
    <message>
        <source>ZOOM-TOGGLE-BUTTON:
Activate / Deactivate automatic
zoom function for y-axis of 
measurement-values. RUN-mode</source>
        <translation>ZOOM-SCHALTER:
Schaltet den automatischen Zoom
der y-Achse der Messwerte ein / aus.
Im RUN-Betrieb</translation>
    </message>
    <message>
        <source>LEGEND-TOGGLE-BUTTON:
Show / hide the legend of the roll-graph.
A click on a legend entry hides or
shows its trace; its values are
still collected.</source>
        <translation>LEGENDEN-SCHALTER:
Blendet die Legende der Rollgrafik ein / aus.
Ein Klick auf einen Eintrag blendet seine
Kurve aus oder ein; ihre Werte werden
weiter gesammelt.</translation>
    </message>
    <message>
        <source>SEND-BUTTON:
Send parameter-frame to EEPROM- or
RAM-memory of the K-VOR-sensor!</source>
        <translation>SEND-TASTE:
Sendet den Parameter-Frame in das EEPROM
oder den RAM des K-VOR-Sensors!</translation>
    </message>
    <message>
        <source>GET-BUTTON:
Get parameter-frame of K-VOR sensor
from EEPROM- or RAM-memory ...</source>
        <translation>GET-TASTE:
Holt den Parameter-Frame des K-VOR-Sensors
aus dem EEPROM oder RAM ...</translation>
    </message>
    <message>
        <source>E-BEG:
Set evaluation begin at the K-VOR sensor
Evaluation starts with this pixel ...</source>
        <translation>E-BEG:
Auswertebeginn im K-VOR-Sensor setzen.
Die Auswertung beginnt mit diesem Pixel ...</translation>
    </message>
    <message>
        <source>E-END:
Set evaluation end at the K-VOR sensor
Evaluation ends with this pixel ...</source>
        <translation>E-END:
Auswerteende im K-VOR-Sensor setzen.
Die Auswertung endet mit diesem Pixel ...</translation>
    </message>
    <message>
        <source>SAVE-GRAPH-BUTTON:
Save the graph on display (roll, video
or data graph) as picture (PNG, SVG,
PDF) or its values as table (CSV).
Shortcut: Ctrl+S</source>
        <translation>GRAFIK-SPEICHERN-TASTE:
Speichert die angezeigte Grafik (Roll-,
Video- oder Datengrafik) als Bild (PNG,
SVG, PDF) oder ihre Werte als Tabelle (CSV).
Tastenkürzel: Strg+S</translation>
    </message>
    <message>
        <source>LINE-MONITOR-BUTTON:
Opens a window listing every frame sent
to and received from the K-VOR sensor
(time, bytes in hex, command), live.
Pause, filter by command, save as trace
file for the sensor&apos;s maker.
Shortcut: Ctrl+L</source>
        <translation>LEITUNGSMONITOR-TASTE:
Öffnet ein Fenster, das jeden an den K-VOR-
Sensor gesendeten und von ihm empfangenen
Frame live auflistet (Zeit, Bytes hex, Befehl).
Anhalten, nach Befehl filtern, als Trace-
Datei für den Sensorhersteller speichern.
Tastenkürzel: Strg+L</translation>
    </message>
    <message>
        <source>CONNECT-BUTTON:
Opens a popup-window to preset some
settings for the serial rs232 data-transfer</source>
        <translation>CONNECT-TASTE:
Öffnet ein Fenster mit den Einstellungen
für die serielle RS232-Übertragung</translation>
    </message>
    <message>
        <source>ROLL-GRAPH-WINDOW:
Visualizes the actual measurement value
in pixel. The Graph is displayed in a
&apos;roll-mode&apos;, the latest value is rolling from
the left (index=100) to the right.
The baudrate of the serial rs232-interface
limits the update-rate of this graph.</source>
        <translation>ROLLGRAFIK:
Zeigt den aktuellen Messwert in Pixel.
Die Grafik läuft im Rollmodus: der neueste
Wert rollt von links (Index=100) nach
rechts. Die Baudrate der seriellen RS232-
Schnittstelle begrenzt die Aktualisierungs-
rate dieser Grafik.</translation>
    </message>
    <message>
        <source>EVALUATION-MODE:
Drop-down element to select an
evaluation mode at the K-VOR-sensor.</source>
        <translation>AUSWERTEART:
Auswahlliste für die Auswerteart
des K-VOR-Sensors.</translation>
    </message>
    <message>
        <source>HARDWARE OPERATION-MODE:
Drop-down element to enable or disable 
harware components e.g. the button or
potentiometer at the K-VOR-housing.</source>
        <translation>HARDWARE-BETRIEBSART:
Auswahlliste zum Ein- oder Ausschalten
von Bedienelementen, z. B. Taste oder
Potentiometer am K-VOR-Gehäuse.</translation>
    </message>
    <message>
        <source>POLARITY:
Drop-down element to change the polarity
(0V,+24VDC) of the digital outputs OUT0,
and OUT1 at the K-VOR-sensor.</source>
        <translation>POLARITÄT:
Auswahlliste für die Polarität (0V,
+24VDC) der Digitalausgänge OUT0 und
OUT1 des K-VOR-Sensors.</translation>
    </message>
    <message>
        <source>AVERAGE:
Number of CCD-scans which are stored
in a ring-buffer. On each main-loop
-cycle a mean-value is calculated
from the ring-buffer.
The switching frequency is not reduced!
Averaging affects the analog output
voltage (smoothing).</source>
        <translation>MITTELUNG:
Anzahl der CCD-Scans, die in einem
Ringpuffer liegen. In jedem Durchlauf
der Hauptschleife wird aus dem Ring-
puffer ein Mittelwert berechnet.
Die Schaltfrequenz sinkt dadurch nicht!
Die Mittelung wirkt auf die Spannung
des Analogausgangs (Glättung).</translation>
    </message>
    <message>
        <source>ANALOG-OUT:
Drop-down element to preset the mode
of the analog output. The analog-output
is connected to /pin8/red/8-pole socket.</source>
        <translation>ANALOG-OUT:
Auswahlliste für die Betriebsart des
Analogausgangs. Der Analogausgang liegt
an Pin 8 (rot) der 8-poligen Buchse.</translation>
    </message>
    <message>
        <source>ZOOM-MODE:
Drop-down element to preset the zoom 
mode of the analog output. 
</source>
        <translation>ZOOM-MODUS:
Auswahlliste für den Zoom-Modus
des Analogausgangs.
</translation>
    </message>
    <message>
        <source>TOLERANCE-HIGH:
Numerical input field to preset the upper
tolerance limit in [pixel] = distance to
the teach-in-value.</source>
        <translation>OBERE TOLERANZ:
Zahlenfeld für die obere Toleranzgrenze
in [Pixel] = Abstand zum Teach-Wert.</translation>
    </message>
    <message>
        <source>TOLERANCE-LOW:
Numerical input field to preset the lower
tolerance limit in [pixel] = distance to
the teach-in-value.</source>
        <translation>UNTERE TOLERANZ:
Zahlenfeld für die untere Toleranzgrenze
in [Pixel] = Abstand zum Teach-Wert.</translation>
    </message>
    <message>
        <source>TOLERANCE-VALUE:
Numerical input field to preset the lower
and upper tolerance limit in [pixel] 
at the hardware.</source>
        <translation>TOLERANZ:
Zahlenfeld für die untere und obere
Toleranzgrenze in [Pixel] in der Hardware.</translation>
    </message>
    <message>
        <source>TRIGGER-MODE:
Select a trigg.-mode at the K-VOR-sensor.
For external trigger mode IN0=Pin3[green]
of 8-pole. female plc-connector is used !</source>
        <translation>TRIGGER-MODUS:
Wählt den Trigger-Modus des K-VOR-Sensors.
Externer Trigger: IN0 = Pin 3 (grün) der
8-poligen SPS-Buchse!</translation>
    </message>
    <message>
        <source>POWER:
With this slider, the power of the light-
source at the K-VOR-sensor can be set.</source>
        <translation>POWER:
Mit diesem Schieber wird die Leistung der
Lichtquelle des K-VOR-Sensors eingestellt.</translation>
    </message>
    <message>
        <source>V-THD:
With this slider, the video-threshold for
the calculation of the edges can be set.
It is displayed by the green horiz. line!</source>
        <translation>V-THD:
Mit diesem Schieber wird die Video-
schwelle für die Kantenberechnung
eingestellt. Die grüne waagerechte Linie
zeigt sie an!</translation>
    </message>
    <message>
        <source>V-THD:
With edit-field, the trigger-threshold for
the internal trigger function can be set.
It is displayed by the black horiz. line!</source>
        <translation>V-THD:
In diesem Feld wird die Triggerschwelle
für den internen Trigger eingestellt.
Die schwarze waagerechte Linie zeigt
sie an!</translation>
    </message>
    <message>
        <source>PMODE:
With this drop-down, the working-mode
of the light-source at the K-VOR-sensor can be set.</source>
        <translation>PMODE:
In dieser Auswahlliste wird die Betriebsart
der Lichtquelle des K-VOR-Sensors gewählt.</translation>
    </message>
    <message>
        <source>TEACH-BUTTON:
Start teach procedure at K-VOR-sensor.
The actual pixel-position == teach value</source>
        <translation>TEACH-TASTE:
Startet den Teach-Vorgang im K-VOR-Sensor.
Die aktuelle Pixelposition == Teach-Wert</translation>
    </message>
    <message>
        <source>TEACH-VALUE:
Numerical input field to preset
an actual pixel-position == teach value</source>
        <translation>TEACH-WERT:
Zahlenfeld zum Vorgeben einer
Pixelposition == Teach-Wert</translation>
    </message>
    <message>
        <source>OPERATION-MODE:
Binary-switch to set the operation mode
of the CCD-receiver.</source>
        <translation>BETRIEBSART:
Schalter für die Betriebsart des
CCD-Empfängers.</translation>
    </message>
    <message>
        <source>TRY TO CONNECT BUTTON:
Outputs a serial data-frame to sensor and
waiting for an echo! The data-frame is sent
with the preset baudrate and com port number.</source>
        <translation>VERBINDEN-TASTE:
Sendet einen Frame an den Sensor und
wartet auf das Echo! Der Frame wird mit
der eingestellten Baudrate und dem
eingestellten COM-Port gesendet.</translation>
    </message>
    <message>
        <source>ACCEPT COM SETTINGS BUTTON:
Exit the CONNECT-popup-window !
Store actual settings for baudrate and com port number.</source>
        <translation>ÜBERNEHMEN-TASTE:
Schließt das CONNECT-Fenster!
Speichert die aktuelle Baudrate und
den COM-Port.</translation>
    </message>
    <message>
        <source>DISCARD BUTTON:
Exit the CONNECT-popup-window !
Use old settings for baudrate and com port number.</source>
        <translation>VERWERFEN-TASTE:
Schließt das CONNECT-Fenster!
Behält die bisherige Baudrate und
den bisherigen COM-Port.</translation>
    </message>
</context>
<context>
    <name>Hints</name>
    <message>
        <source>The sensor did not answer in time: check its power and cable, the COM port and the baud rate (CONNECT).</source>
        <translation>Der Sensor hat nicht rechtzeitig geantwortet: Versorgung und Kabel, COM-Port und Baudrate prüfen (CONNECT).</translation>
    </message>
    <message>
        <source>A neutral frame went out, which ends the sensor&apos;s own sending; nothing runs now.</source>
        <translation>Ein neutraler Frame wurde gesendet; er beendet das eigene Senden des Sensors. Nichts läuft jetzt.</translation>
    </message>
    <message>
        <source>Nothing could be sent: no port is open. Choose one with CONNECT.</source>
        <translation>Nichts konnte gesendet werden: kein Port ist offen. Mit CONNECT einen wählen.</translation>
    </message>
    <message>
        <source>A block of the video profile came too late: the line is slow or disturbed. Try again, or a higher baud rate.</source>
        <translation>Ein Block des Videoprofils kam zu spät: die Leitung ist langsam oder gestört. Erneut versuchen oder höhere Baudrate wählen.</translation>
    </message>
    <message>
        <source>The sensor did not confirm the new baud rate; it still talks at the old one.</source>
        <translation>Der Sensor hat die neue Baudrate nicht bestätigt; er sendet weiter mit der alten.</translation>
    </message>
    <message>
        <source>The serial port has gone (adapter unplugged?). Plug it in again, or choose a port with CONNECT.</source>
        <translation>Die serielle Schnittstelle ist weg (Adapter abgezogen?). Wieder einstecken oder mit CONNECT einen Port wählen.</translation>
    </message>
    <message>
        <source>The answer was garbled: another device on the line, or the wrong baud rate?</source>
        <translation>Die Antwort war verstümmelt: ein anderes Gerät an der Leitung oder falsche Baudrate?</translation>
    </message>
    <message>
        <source>The line works, but the sensor sent no firmware information. Try CONNECT again, or switch the sensor off and on.</source>
        <translation>Die Leitung arbeitet, aber der Sensor sendete keine Firmware-Information. CONNECT erneut versuchen oder den Sensor aus- und einschalten.</translation>
    </message>
    <message>
        <source>The line works, but the sensor sent no hardware information. Try CONNECT again, or switch the sensor off and on.</source>
        <translation>Die Leitung arbeitet, aber der Sensor sendete keine Hardware-Information. CONNECT erneut versuchen oder den Sensor aus- und einschalten.</translation>
    </message>
    <message>
        <source>The port reported an error while sending or receiving.</source>
        <translation>Der Port meldete einen Fehler beim Senden oder Empfangen.</translation>
    </message>
    <message>
        <source>The sensor sent a longer video block than expected; that profile is not drawn.</source>
        <translation>Der Sensor sendete einen längeren Videoblock als erwartet; dieses Profil wird nicht gezeichnet.</translation>
    </message>
    <message>
        <source>The sensor stopped answering during the recording.</source>
        <translation>Der Sensor hat während der Aufzeichnung aufgehört zu antworten.</translation>
    </message>
    <message>
        <source>The recorder file could not be written: check its folder and the free space.</source>
        <translation>Die Recorder-Datei konnte nicht geschrieben werden: Ordner und freien Speicherplatz prüfen.</translation>
    </message>
    <message>
        <source>The sensor sends a sample at each external trigger pulse; STOP ends the recording.</source>
        <translation>Der Sensor sendet bei jedem externen Triggerimpuls einen Messwert; STOP beendet die Aufzeichnung.</translation>
    </message>
    <message>
        <source>No port is open: choose one with CONNECT.</source>
        <translation>Kein Port ist offen: mit CONNECT einen wählen.</translation>
    </message>
</context>
<context>
    <name>LineMonitor</name>
    <message>
        <source>Time [s]</source>
        <translation>Zeit [s]</translation>
    </message>
    <message>
        <source>Dir</source>
        <translation>Richt.</translation>
    </message>
    <message>
        <source>Bytes (hex)</source>
        <translation>Bytes (hex)</translation>
    </message>
    <message>
        <source>What</source>
        <translation>Bedeutung</translation>
    </message>
    <message>
        <source>%1 - Line monitor</source>
        <translation>%1 - Leitungsmonitor</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Hold the list still; frames are still collected</source>
        <translation>Liste anhalten; Frames werden weiter gesammelt</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Forget every frame collected so far</source>
        <translation>Alle bisher gesammelten Frames verwerfen</translation>
    </message>
    <message>
        <source>all commands</source>
        <translation>alle Befehle</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Speichern...</translation>
    </message>
    <message>
        <source>Save the frames listed as a trace file</source>
        <translation>Die gelisteten Frames als Trace-Datei speichern</translation>
    </message>
    <message>
        <source>Open...</source>
        <translation>Öffnen...</translation>
    </message>
    <message>
        <source>Show a trace file in a window of its own (Ctrl+O); the live list goes on</source>
        <translation>Eine Trace-Datei in einem eigenen Fenster zeigen (Strg+O); die Live-Liste läuft weiter</translation>
    </message>
    <message>
        <source>%1 - %2</source>
        <translation>%1 - %2</translation>
    </message>
    <message>
        <source>Trace file %1 is too large (more than %2 MB)</source>
        <translation>Trace-Datei %1 ist zu groß (mehr als %2 MB)</translation>
    </message>
    <message>
        <source>%1 is no trace file: not one line of the form SECONDS TX|RX HEX  # WHAT</source>
        <translation>%1 ist keine Trace-Datei: keine einzige Zeile der Form SEKUNDEN TX|RX HEX  # BEDEUTUNG</translation>
    </message>
    <message>
        <source>Error reading trace file %1</source>
        <translation>Fehler beim Lesen der Trace-Datei %1</translation>
    </message>
    <message>
        <source>Cannot open trace file %1: missing, or not a regular file</source>
        <translation>Trace-Datei %1 kann nicht geöffnet werden: fehlt oder ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>lines skipped: %1 (no trace lines), the first is line %2</source>
        <translation>übersprungene Zeilen: %1 (keine Trace-Zeilen), die erste ist Zeile %2</translation>
    </message>
    <message>
        <source>%1 listed of %2 entries of %3</source>
        <translation>%1 gelistet von %2 Einträgen aus %3</translation>
    </message>
    <message>
        <source>, the first %1 not kept</source>
        <translation>, die ersten %1 nicht behalten</translation>
    </message>
</context>
<context>
    <name>LiveDisplay</name>
    <message>
        <source>in tolerance</source>
        <translation>in Toleranz</translation>
    </message>
    <message>
        <source>above tolerance</source>
        <translation>über Toleranz</translation>
    </message>
    <message>
        <source>below tolerance</source>
        <translation>unter Toleranz</translation>
    </message>
</context>
<context>
    <name>MainPanel</name>
    <message>
        <source>K-VOR-MX-Reruz</source>
        <translation>K-VOR-MX-Reruz</translation>
    </message>
    <message>
        <source>Logo strip</source>
        <translation>Logoleiste</translation>
    </message>
    <message>
        <source>Logo picture</source>
        <translation>Logo</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menü</translation>
    </message>
    <message>
        <source>Para1 page</source>
        <translation>Seite Para1</translation>
    </message>
    <message>
        <source>Para1</source>
        <translation>Para1</translation>
    </message>
    <message>
        <source>Para2 page</source>
        <translation>Seite Para2</translation>
    </message>
    <message>
        <source>Para2</source>
        <translation>Para2</translation>
    </message>
    <message>
        <source>Recorder page</source>
        <translation>Seite Recorder</translation>
    </message>
    <message>
        <source>Recorder</source>
        <translation>Recorder</translation>
    </message>
    <message>
        <source>Calib page</source>
        <translation>Seite Calib</translation>
    </message>
    <message>
        <source>Calib</source>
        <translation>Calib</translation>
    </message>
    <message>
        <source>Acquisition</source>
        <translation>Messung</translation>
    </message>
    <message>
        <source>RUN</source>
        <translation>RUN</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>STOP</translation>
    </message>
    <message>
        <source>VIDEO</source>
        <translation>VIDEO</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>CONNECT</source>
        <translation>CONNECT</translation>
    </message>
    <message>
        <source>COM</source>
        <translation>COM</translation>
    </message>
    <message>
        <source>COM port number</source>
        <translation>COM-Portnummer</translation>
    </message>
    <message>
        <source>Parameter memory</source>
        <translation>Parameterspeicher</translation>
    </message>
    <message>
        <source>Target</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>RAM</source>
        <translation>RAM</translation>
    </message>
    <message>
        <source>EEPROM</source>
        <translation>EEPROM</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>GET</source>
        <translation>GET</translation>
    </message>
    <message>
        <source>SEND</source>
        <translation>SEND</translation>
    </message>
    <message>
        <source>Roll graph</source>
        <translation>Rollgrafik</translation>
    </message>
    <message>
        <source>Video graph</source>
        <translation>Videografik</translation>
    </message>
    <message>
        <source>Data graph</source>
        <translation>Datengrafik</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>ZOOM</source>
        <translation>ZOOM</translation>
    </message>
    <message>
        <source>Legend</source>
        <translation>Legende</translation>
    </message>
    <message>
        <source>LEGEND</source>
        <translation>Legende</translation>
    </message>
    <message>
        <source>Bar graph</source>
        <translation>Balkengrafik</translation>
    </message>
    <message>
        <source>E-BEG</source>
        <translation>E-BEG</translation>
    </message>
    <message>
        <source>Evaluation begin</source>
        <translation>Auswertebeginn</translation>
    </message>
    <message>
        <source>Evaluation end</source>
        <translation>Auswerteende</translation>
    </message>
    <message>
        <source>E-END</source>
        <translation>E-END</translation>
    </message>
    <message>
        <source>Save graph</source>
        <translation>Grafik speichern</translation>
    </message>
    <message>
        <source>SAVE GRAPH</source>
        <translation>GRAFIK SICHERN</translation>
    </message>
    <message>
        <source>Line monitor</source>
        <translation>Leitungsmonitor</translation>
    </message>
    <message>
        <source>LINE MONITOR</source>
        <translation>MONITOR</translation>
    </message>
    <message>
        <source>Outputs</source>
        <translation>Ausgänge</translation>
    </message>
    <message>
        <source>Output 1 lamp</source>
        <translation>Lampe Ausgang 1</translation>
    </message>
    <message>
        <source>OUT0</source>
        <translation>OUT0</translation>
    </message>
    <message>
        <source>Output 2 lamp</source>
        <translation>Lampe Ausgang 2</translation>
    </message>
    <message>
        <source>OUT1</source>
        <translation>OUT1</translation>
    </message>
    <message>
        <source>Analog</source>
        <translation>Analog</translation>
    </message>
    <message>
        <source>Analog output value</source>
        <translation>Wert des Analogausgangs</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>Maximum value</source>
        <translation>Maximalwert</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>Minimum value</source>
        <translation>Minimalwert</translation>
    </message>
    <message>
        <source>RESET</source>
        <translation>RESET</translation>
    </message>
    <message>
        <source>Measurement</source>
        <translation>Messwert</translation>
    </message>
    <message>
        <source>Value [pixel]</source>
        <translation>Wert [Pixel]</translation>
    </message>
    <message>
        <source>Tolerance state of the value in pixels</source>
        <translation>Toleranzzustand des Werts in Pixel</translation>
    </message>
    <message>
        <source>Measured value in pixels</source>
        <translation>Messwert in Pixel</translation>
    </message>
    <message>
        <source>Value [mm]</source>
        <translation>Wert [mm]</translation>
    </message>
    <message>
        <source>Tolerance state of the value in millimetres</source>
        <translation>Toleranzzustand des Werts in Millimeter</translation>
    </message>
    <message>
        <source>Measured value in millimetres</source>
        <translation>Messwert in Millimeter</translation>
    </message>
    <message>
        <source>Left edge</source>
        <translation>Linke Kante</translation>
    </message>
    <message>
        <source>Left edge in pixels</source>
        <translation>Linke Kante in Pixel</translation>
    </message>
    <message>
        <source>Right edge</source>
        <translation>Rechte Kante</translation>
    </message>
    <message>
        <source>Right edge in pixels</source>
        <translation>Rechte Kante in Pixel</translation>
    </message>
    <message>
        <source>Tol. + [mm]</source>
        <translation>Tol. + [mm]</translation>
    </message>
    <message>
        <source>Upper tolerance in millimetres</source>
        <translation>Obere Toleranz in Millimeter</translation>
    </message>
    <message>
        <source>Tol. − [mm]</source>
        <translation>Tol. − [mm]</translation>
    </message>
    <message>
        <source>Lower tolerance in millimetres</source>
        <translation>Untere Toleranz in Millimeter</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Status line</source>
        <translation>Statuszeile</translation>
    </message>
    <message>
        <source>What the status means and what to try</source>
        <translation>Was der Status bedeutet und was zu tun ist</translation>
    </message>
    <message>
        <source>Help text 1</source>
        <translation>Hilfetext 1</translation>
    </message>
    <message>
        <source>Help text 2</source>
        <translation>Hilfetext 2</translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>RESET max/min</source>
        <translation>RESET Max/Min</translation>
    </message>
    <message>
        <source>SAVE GRAPH</source>
        <translation>GRAFIK SPEICHERN</translation>
    </message>
    <message>
        <source>LINE MONITOR</source>
        <translation>LEITUNGSMONITOR</translation>
    </message>
    <message>
        <source>Para1 page</source>
        <translation>Seite Para1</translation>
    </message>
    <message>
        <source>Para2 page</source>
        <translation>Seite Para2</translation>
    </message>
    <message>
        <source>Recorder page</source>
        <translation>Seite Recorder</translation>
    </message>
    <message>
        <source>Calib page</source>
        <translation>Seite Calib</translation>
    </message>
    <message>
        <source>Help on the focused control</source>
        <translation>Hilfe zum Element mit dem Fokus</translation>
    </message>
    <message>
        <source>About K-VOR-MX-Reruz</source>
        <translation>Über K-VOR-MX-Reruz</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Open series...</source>
        <translation>Messreihe öffnen...</translation>
    </message>
</context>
<context>
    <name>Para1Page</name>
    <message>
        <source>Parameter 1</source>
        <translation>Parameter 1</translation>
    </message>
    <message>
        <source>Evaluation</source>
        <translation>Auswertung</translation>
    </message>
    <message>
        <source>Eval-Mode</source>
        <translation>Auswerteart</translation>
    </message>
    <message>
        <source>Evaluation mode</source>
        <translation>Auswerteart</translation>
    </message>
    <message>
        <source>LEFT-EDGE</source>
        <translation>LINKE KANTE</translation>
    </message>
    <message>
        <source>RIGHT-EDGE</source>
        <translation>RECHTE KANTE</translation>
    </message>
    <message>
        <source>WIDTH</source>
        <translation>BREITE</translation>
    </message>
    <message>
        <source>MODE 3</source>
        <translation>MODUS 3</translation>
    </message>
    <message>
        <source>MODE 4</source>
        <translation>MODUS 4</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Mittelung</translation>
    </message>
    <message>
        <source>Upper-Tolerance [pixel]</source>
        <translation>Obere Toleranz [Pixel]</translation>
    </message>
    <message>
        <source>Upper tolerance</source>
        <translation>Obere Toleranz</translation>
    </message>
    <message>
        <source>Lower-Tolerance [pixel]</source>
        <translation>Untere Toleranz [Pixel]</translation>
    </message>
    <message>
        <source>Lower tolerance</source>
        <translation>Untere Toleranz</translation>
    </message>
    <message>
        <source>Outputs and sensor housing</source>
        <translation>Ausgänge und Sensorgehäuse</translation>
    </message>
    <message>
        <source>Hardware-Mode</source>
        <translation>Hardware-Modus</translation>
    </message>
    <message>
        <source>Hardware mode</source>
        <translation>Hardware-Modus</translation>
    </message>
    <message>
        <source>BUTTON OFF / POTI OFF</source>
        <translation>TASTE AUS / POTI AUS</translation>
    </message>
    <message>
        <source>BUTTON OFF / POTI ON</source>
        <translation>TASTE AUS / POTI EIN</translation>
    </message>
    <message>
        <source>BUTTON ON / POTI OFF</source>
        <translation>TASTE EIN / POTI AUS</translation>
    </message>
    <message>
        <source>BUTTON ON / POTI ON</source>
        <translation>TASTE EIN / POTI EIN</translation>
    </message>
    <message>
        <source>Polarity</source>
        <translation>Polarität</translation>
    </message>
    <message>
        <source>0V</source>
        <translation>0V</translation>
    </message>
    <message>
        <source>+24VDC</source>
        <translation>+24VDC</translation>
    </message>
    <message>
        <source>Analog-Out-Mode</source>
        <translation>Analogausgang</translation>
    </message>
    <message>
        <source>Analog output mode</source>
        <translation>Betriebsart Analogausgang</translation>
    </message>
    <message>
        <source>MEAS-VALUE</source>
        <translation>MESSWERT</translation>
    </message>
    <message>
        <source>MAX-VALUE</source>
        <translation>MAX-WERT</translation>
    </message>
    <message>
        <source>MIN-VALUE</source>
        <translation>MIN-WERT</translation>
    </message>
    <message>
        <source>MAX - MIN</source>
        <translation>MAX - MIN</translation>
    </message>
    <message>
        <source>Analog-Zoom-Mode</source>
        <translation>Analog-Zoom</translation>
    </message>
    <message>
        <source>Analog zoom mode</source>
        <translation>Zoom-Modus Analogausgang</translation>
    </message>
    <message>
        <source>ZOOM 0</source>
        <translation>ZOOM 0</translation>
    </message>
    <message>
        <source>ZOOM 1</source>
        <translation>ZOOM 1</translation>
    </message>
    <message>
        <source>ZOOM 2</source>
        <translation>ZOOM 2</translation>
    </message>
    <message>
        <source>ZOOM 3</source>
        <translation>ZOOM 3</translation>
    </message>
    <message>
        <source>ZOOM 4</source>
        <translation>ZOOM 4</translation>
    </message>
    <message>
        <source>ZOOM 5</source>
        <translation>ZOOM 5</translation>
    </message>
    <message>
        <source>ZOOM 6</source>
        <translation>ZOOM 6</translation>
    </message>
    <message>
        <source>ZOOM 7</source>
        <translation>ZOOM 7</translation>
    </message>
    <message>
        <source>LEFT-PEAK</source>
        <translation>LINKER PEAK</translation>
    </message>
    <message>
        <source>RIGHT-PEAK</source>
        <translation>RECHTER PEAK</translation>
    </message>
    <message>
        <source>PEAK-TO-PEAK</source>
        <translation>PEAK-PEAK</translation>
    </message>
</context>
<context>
    <name>Para2Page</name>
    <message>
        <source>Parameter 2</source>
        <translation>Parameter 2</translation>
    </message>
    <message>
        <source>Light source</source>
        <translation>Lichtquelle</translation>
    </message>
    <message>
        <source>Power-Mode</source>
        <translation>Power-Modus</translation>
    </message>
    <message>
        <source>Power mode</source>
        <translation>Power-Modus</translation>
    </message>
    <message>
        <source>MANUAL</source>
        <translation>MANUELL</translation>
    </message>
    <message>
        <source>AUTO</source>
        <translation>AUTO</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>Video-Threshold [%]</source>
        <translation>Videoschwelle [%]</translation>
    </message>
    <message>
        <source>Video threshold</source>
        <translation>Videoschwelle</translation>
    </message>
    <message>
        <source>Trigger</source>
        <translation>Trigger</translation>
    </message>
    <message>
        <source>Trigger-Mode</source>
        <translation>Trigger-Modus</translation>
    </message>
    <message>
        <source>Trigger mode</source>
        <translation>Trigger-Modus</translation>
    </message>
    <message>
        <source>FREE RUN</source>
        <translation>FREILAUF</translation>
    </message>
    <message>
        <source>EXT. TRIGGER IN0</source>
        <translation>EXT. TRIGGER IN0</translation>
    </message>
    <message>
        <source>INT. TRIGGER</source>
        <translation>INT. TRIGGER</translation>
    </message>
    <message>
        <source>NOT USED</source>
        <translation>NICHT BENUTZT</translation>
    </message>
    <message>
        <source>Trigger-Threshold</source>
        <translation>Triggerschwelle</translation>
    </message>
    <message>
        <source>Trigger threshold</source>
        <translation>Triggerschwelle</translation>
    </message>
    <message>
        <source>Teach</source>
        <translation>Teach</translation>
    </message>
    <message>
        <source>Teach-Value</source>
        <translation>Teach-Wert</translation>
    </message>
    <message>
        <source>Teach value</source>
        <translation>Teach-Wert</translation>
    </message>
    <message>
        <source>TEACH</source>
        <translation>TEACH</translation>
    </message>
    <message>
        <source>LASER ON IN0-HIGH</source>
        <translation>LASER EIN BEI IN0-HIGH</translation>
    </message>
</context>
<context>
    <name>Popups</name>
    <message>
        <source>Write both parameter blocks into the sensor&apos;s EEPROM?</source>
        <translation>Beide Parameterblöcke in das EEPROM des Sensors schreiben?</translation>
    </message>
    <message>
        <source>Write the linearisation table into the sensor&apos;s flash?</source>
        <translation>Die Linearisierungstabelle in den Flash-Speicher des Sensors schreiben?</translation>
    </message>
    <message>
        <source>Discard the edited values and read the parameters from the sensor?</source>
        <translation>Die geänderten Werte verwerfen und die Parameter aus dem Sensor lesen?</translation>
    </message>
    <message>
        <source>Discard the edited values and read the parameters from the file?</source>
        <translation>Die geänderten Werte verwerfen und die Parameter aus der Datei lesen?</translation>
    </message>
    <message>
        <source>Don&apos;t ask again</source>
        <translation>Nicht mehr fragen</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>K-VOR-MX-Series-Parameter-File</source>
        <translation>K-VOR-MX-Parameterdatei</translation>
    </message>
    <message>
        <source>K-VOR-MX-Series Parameter File</source>
        <translation>K-VOR-MX-Parameterdatei</translation>
    </message>
    <message>
        <source>ATTENTION!</source>
        <translation>ACHTUNG!</translation>
    </message>
    <message>
        <source>Parameter-File already exists - overwrite ?</source>
        <translation>Parameterdatei existiert bereits - überschreiben?</translation>
    </message>
    <message>
        <source>K-VOR-MX-Series-Linearisation-File</source>
        <translation>K-VOR-MX-Linearisierungsdatei</translation>
    </message>
    <message>
        <source>PNG image (*.png);;SVG image (*.svg);;PDF document (*.pdf);;CSV table (*.csv)</source>
        <translation>PNG-Bild (*.png);;SVG-Bild (*.svg);;PDF-Dokument (*.pdf);;CSV-Tabelle (*.csv)</translation>
    </message>
    <message>
        <source>K-VOR-Series Graph-File:</source>
        <translation>K-VOR-Grafikdatei:</translation>
    </message>
    <message>
        <source>Graph-File already exists - overwrite ?</source>
        <translation>Grafikdatei existiert bereits - überschreiben?</translation>
    </message>
    <message>
        <source>Trace file (*.txt)</source>
        <translation>Trace-Datei (*.txt)</translation>
    </message>
    <message>
        <source>K-VOR Line-Trace-File:</source>
        <translation>K-VOR-Leitungs-Trace-Datei:</translation>
    </message>
    <message>
        <source>Trace-File already exists - overwrite ?</source>
        <translation>Trace-Datei existiert bereits - überschreiben?</translation>
    </message>
    <message>
        <source>Serial port</source>
        <translation>Serielle Schnittstelle</translation>
    </message>
    <message>
        <source>K-VOR-Series Recorder-File:</source>
        <translation>K-VOR-Recorder-Datei:</translation>
    </message>
    <message>
        <source>Output-File already exist! - Overwrite ?</source>
        <translation>Ausgabedatei existiert bereits! - Überschreiben?</translation>
    </message>
    <message>
        <source>ATTENTION !</source>
        <translation>ACHTUNG!</translation>
    </message>
    <message>
        <source>File already exist - overwrite ?</source>
        <translation>Datei existiert bereits - überschreiben?</translation>
    </message>
    <message>
        <source>Series files (*.dat *.DAT *.csv *.txt);;All files (*)</source>
        <translation>Messreihen (*.dat *.DAT *.csv *.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>K-VOR-Series File to review:</source>
        <translation>K-VOR-Messreihe zur Auswertung:</translation>
    </message>
    <message>
        <source>CSV table (*.csv);;JSON file (*.json)</source>
        <translation>CSV-Tabelle (*.csv);;JSON-Datei (*.json)</translation>
    </message>
    <message>
        <source>K-VOR-Series Statistics-File:</source>
        <translation>K-VOR-Statistik-Datei:</translation>
    </message>
    <message>
        <source>Statistics-File already exists - overwrite ?</source>
        <translation>Statistik-Datei existiert bereits - überschreiben?</translation>
    </message>
</context>
<context>
    <name>RecorderPage</name>
    <message>
        <source>Data Recorder</source>
        <translation>Datenrecorder</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>RS-232-Mode</source>
        <translation>RS-232-Modus</translation>
    </message>
    <message>
        <source>RS-232 mode</source>
        <translation>RS-232-Modus</translation>
    </message>
    <message>
        <source>0: PC REQUEST</source>
        <translation>0: PC-ANFRAGE</translation>
    </message>
    <message>
        <source>1: EXT. TRIGGER</source>
        <translation>1: EXT. TRIGGER</translation>
    </message>
    <message>
        <source>2: CONTINUOUS</source>
        <translation>2: FORTLAUFEND</translation>
    </message>
    <message>
        <source>Time-Increment [s]</source>
        <translation>Zeitabstand [s]</translation>
    </message>
    <message>
        <source>Time increment</source>
        <translation>Zeitabstand</translation>
    </message>
    <message>
        <source>Number of Samples</source>
        <translation>Anzahl Messwerte</translation>
    </message>
    <message>
        <source>Number of samples</source>
        <translation>Anzahl Messwerte</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Recorder file</source>
        <translation>Recorder-Datei</translation>
    </message>
    <message>
        <source>Choose recorder file</source>
        <translation>Recorder-Datei wählen</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Aufzeichnung</translation>
    </message>
    <message>
        <source>Start recording</source>
        <translation>Aufzeichnung starten</translation>
    </message>
    <message>
        <source>START</source>
        <translation>START</translation>
    </message>
    <message>
        <source>Stop recording</source>
        <translation>Aufzeichnung beenden</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>STOP</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Recorder status</source>
        <translation>Recorder-Status</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Start date</source>
        <translation>Startdatum</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Startzeit</translation>
    </message>
    <message>
        <source>Samples</source>
        <translation>Werte</translation>
    </message>
    <message>
        <source>Stored samples</source>
        <translation>Gespeicherte Messwerte</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Duration days</source>
        <translation>Dauer Tage</translation>
    </message>
    <message>
        <source>d</source>
        <translation>T</translation>
    </message>
    <message>
        <source>Duration hours</source>
        <translation>Dauer Stunden</translation>
    </message>
    <message>
        <source>h</source>
        <translation>h</translation>
    </message>
    <message>
        <source>Duration minutes</source>
        <translation>Dauer Minuten</translation>
    </message>
    <message>
        <source>min</source>
        <translation>min</translation>
    </message>
    <message>
        <source>Duration seconds</source>
        <translation>Dauer Sekunden</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
</context>
<context>
    <name>Review</name>
    <message>
        <source>count</source>
        <translation>Anzahl</translation>
    </message>
    <message>
        <source>mean</source>
        <translation>Mittelwert</translation>
    </message>
    <message>
        <source>std deviation</source>
        <translation>Standardabweichung</translation>
    </message>
    <message>
        <source>minimum</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>maximum</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>range</source>
        <translation>Spannweite</translation>
    </message>
    <message>
        <source>in band</source>
        <translation>im Band</translation>
    </message>
    <message>
        <source>Cp</source>
        <translation>Cp</translation>
    </message>
    <message>
        <source>Cpk</source>
        <translation>Cpk</translation>
    </message>
    <message>
        <source>drift</source>
        <translation>Drift</translation>
    </message>
    <message>
        <source>Lower limit</source>
        <translation>Untere Grenze</translation>
    </message>
    <message>
        <source>&amp;Lower:</source>
        <translation>&amp;Unten:</translation>
    </message>
    <message>
        <source>Upper limit</source>
        <translation>Obere Grenze</translation>
    </message>
    <message>
        <source>U&amp;pper:</source>
        <translation>O&amp;ben:</translation>
    </message>
    <message>
        <source>Set-point</source>
        <translation>Sollwert</translation>
    </message>
    <message>
        <source>&amp;Set-point:</source>
        <translation>&amp;Sollwert:</translation>
    </message>
    <message>
        <source>%1 - Review</source>
        <translation>%1 - Auswertung</translation>
    </message>
    <message>
        <source>Open...</source>
        <translation>Öffnen...</translation>
    </message>
    <message>
        <source>Open a recorder file, a measure CSV or a roll graph CSV (Ctrl+O)</source>
        <translation>Recorder-Datei, measure-CSV oder Rollgrafik-CSV öffnen (Strg+O)</translation>
    </message>
    <message>
        <source>pixel</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>&amp;Unit:</source>
        <translation>&amp;Einheit:</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Copy the statistics as text (Ctrl+C)</source>
        <translation>Statistik als Text kopieren (Strg+C)</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Speichern...</translation>
    </message>
    <message>
        <source>Save the statistics as CSV or JSON</source>
        <translation>Statistik als CSV oder JSON speichern</translation>
    </message>
    <message>
        <source>samples</source>
        <translation>Messwerte</translation>
    </message>
    <message>
        <source>whole series</source>
        <translation>ganze Reihe</translation>
    </message>
    <message>
        <source>selection</source>
        <translation>Auswahl</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>%1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>samples: %1</source>
        <translation>Messwerte: %1</translation>
    </message>
    <message>
        <source>%1 - Review - %2</source>
        <translation>%1 - Auswertung - %2</translation>
    </message>
    <message>
        <source>time [s]</source>
        <translation>Zeit [s]</translation>
    </message>
    <message>
        <source>sample</source>
        <translation>Messwert Nr.</translation>
    </message>
    <message>
        <source>measured value [%1]</source>
        <translation>Messwert [%1]</translation>
    </message>
    <message>
        <source>Not a number: the band stays as it was</source>
        <translation>Keine Zahl: das Band bleibt, wie es war</translation>
    </message>
    <message>
        <source>histogram of the selection</source>
        <translation>Histogramm der Auswahl</translation>
    </message>
    <message>
        <source>histogram of the whole series</source>
        <translation>Histogramm der ganzen Reihe</translation>
    </message>
    <message>
        <source>%1 s: %2 %3</source>
        <translation>%1 s: %2 %3</translation>
    </message>
    <message>
        <source>sample %1: %2 %3</source>
        <translation>Messwert %1: %2 %3</translation>
    </message>
    <message>
        <source>Statistics saved to %1</source>
        <translation>Statistik gespeichert in %1</translation>
    </message>
    <message>
        <source>Error writing %1</source>
        <translation>Fehler beim Schreiben von %1</translation>
    </message>
</context>
<context>
    <name>Series</name>
    <message>
        <source>the last line (%1) has no line end and cannot be read: cut off, left out</source>
        <translation>die letzte Zeile (%1) hat kein Zeilenende und ist nicht lesbar: abgeschnitten, ausgelassen</translation>
    </message>
    <message>
        <source>%1 empty slots of the roll graph&apos;s history (all zero) left out</source>
        <translation>%1 leere Plätze der Rollgrafik-Historie (alles null) ausgelassen</translation>
    </message>
    <message>
        <source>no such file, or no permission</source>
        <translation>keine solche Datei oder keine Berechtigung</translation>
    </message>
    <message>
        <source>not a regular file (a folder, a named pipe or a device)</source>
        <translation>keine reguläre Datei (ein Ordner, eine benannte Pipe oder ein Gerät)</translation>
    </message>
    <message>
        <source>too large (more than 256 MiB)</source>
        <translation>zu groß (mehr als 256 MiB)</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>leer</translation>
    </message>
    <message>
        <source>not a text file (binary bytes)</source>
        <translation>keine Textdatei (binäre Bytes)</translation>
    </message>
    <message>
        <source>not a series file: neither a recorder file nor the CSV of measure or of the roll graph</source>
        <translation>keine Messreihe: weder eine Recorder-Datei noch die CSV von measure oder der Rollgrafik</translation>
    </message>
    <message>
        <source>the numbers of the video or data graph, no series of measured values</source>
        <translation>die Zahlen der Video- oder Datengrafik, keine Reihe von Messwerten</translation>
    </message>
    <message>
        <source>header line %1 cannot be read</source>
        <translation>Kopfzeile %1 ist nicht lesbar</translation>
    </message>
    <message>
        <source>line %1 is no sample of this file</source>
        <translation>Zeile %1 ist kein Messwert dieser Datei</translation>
    </message>
    <message>
        <source>holds no sample</source>
        <translation>enthält keinen Messwert</translation>
    </message>
    <message>
        <source>more than 10,000,000 samples</source>
        <translation>mehr als 10.000.000 Messwerte</translation>
    </message>
    <message>
        <source>recorder file</source>
        <translation>Recorder-Datei</translation>
    </message>
    <message>
        <source>measure CSV</source>
        <translation>measure-CSV</translation>
    </message>
    <message>
        <source>roll graph CSV</source>
        <translation>Rollgrafik-CSV</translation>
    </message>
</context>
<context>
    <name>Status</name>
    <message>
        <source>Unknown system error</source>
        <translation>Unbekannter Systemfehler</translation>
    </message>
    <message>
        <source>Invalid port number</source>
        <translation>Ungültige Portnummer</translation>
    </message>
    <message>
        <source>Port is not open</source>
        <translation>Port ist nicht offen</translation>
    </message>
    <message>
        <source>Unknown I/0 error</source>
        <translation>Unbekannter E/A-Fehler</translation>
    </message>
    <message>
        <source>No serial port found</source>
        <translation>Keine serielle Schnittstelle gefunden</translation>
    </message>
    <message>
        <source>Cannot open port</source>
        <translation>Port kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Invalid parameter</source>
        <translation>Ungültiger Parameter</translation>
    </message>
    <message>
        <source>Timeout</source>
        <translation>Zeitüberschreitung</translation>
    </message>
    <message>
        <source>RS-232 error!</source>
        <translation>RS-232-Fehler!</translation>
    </message>
    <message>
        <source>Line Ok!</source>
        <translation>Leitung OK!</translation>
    </message>
    <message>
        <source>Timeout RS232-Line!</source>
        <translation>Zeitüberschreitung RS232-Leitung!</translation>
    </message>
    <message>
        <source>Timeout-RS-232 while reading 64 data-words!</source>
        <translation>Zeitüberschreitung RS-232 beim Lesen von 64 Datenwörtern!</translation>
    </message>
    <message>
        <source>More than 64 data-words !</source>
        <translation>Mehr als 64 Datenwörter!</translation>
    </message>
    <message>
        <source>Data[64] block received!</source>
        <translation>Data[64]-Block empfangen!</translation>
    </message>
    <message>
        <source>RS232-Init successful!</source>
        <translation>RS232-Init erfolgreich!</translation>
    </message>
    <message>
        <source>Try to change baudrate...</source>
        <translation>Baudrate wird gewechselt...</translation>
    </message>
    <message>
        <source>Timeout: changing RS-232-baudrate...</source>
        <translation>Zeitüberschreitung: Wechsel der RS-232-Baudrate...</translation>
    </message>
    <message>
        <source>Baudrate-change OK!</source>
        <translation>Baudratenwechsel OK!</translation>
    </message>
    <message>
        <source>Incompatible hardware detected!
Please use K-VOR-PQ-Reruz software version!</source>
        <translation>Inkompatible Hardware erkannt!
Bitte die Software K-VOR-PQ-Reruz verwenden!</translation>
    </message>
    <message>
        <source>Incompatible hardware detected!
Please use K-VOR-ZN-Reruz software version!</source>
        <translation>Inkompatible Hardware erkannt!
Bitte die Software K-VOR-ZN-Reruz verwenden!</translation>
    </message>
    <message>
        <source>Writing RS-232 dummy frame ok!</source>
        <translation>RS-232-Dummy-Frame gesendet!</translation>
    </message>
    <message>
        <source>Error transmit dummy frame!</source>
        <translation>Fehler beim Senden des Dummy-Frames!</translation>
    </message>
    <message>
        <source>Timeout-RS-232...</source>
        <translation>Zeitüberschreitung RS-232...</translation>
    </message>
    <message>
        <source>Echo Check - Line Ok!</source>
        <translation>Echo-Prüfung - Leitung OK!</translation>
    </message>
    <message>
        <source>read error - not sync byte 0xAA!</source>
        <translation>Lesefehler - kein Sync-Byte 0xAA!</translation>
    </message>
    <message>
        <source>Waiting for firmware info ...</source>
        <translation>Warte auf Firmware-Info ...</translation>
    </message>
    <message>
        <source>Error reading firmware-info!</source>
        <translation>Fehler beim Lesen der Firmware-Info!</translation>
    </message>
    <message>
        <source>Attention !!!</source>
        <translation>Achtung !!!</translation>
    </message>
    <message>
        <source>Error reading HARDWARE-info!</source>
        <translation>Fehler beim Lesen der HARDWARE-Info!</translation>
    </message>
    <message>
        <source>Incompatible firmware-version detected!
Please use K-VOR-MX-Reruz software version 3.0x !</source>
        <translation>Inkompatible Firmware-Version erkannt!
Bitte K-VOR-MX-Reruz Version 3.0x verwenden!</translation>
    </message>
    <message>
        <source>Please use K-VOR-MX-Reruz Version 3.0x !</source>
        <translation>Bitte K-VOR-MX-Reruz Version 3.0x verwenden!</translation>
    </message>
    <message>
        <source>Data-Recorder error - cannot write file!</source>
        <translation>Datenrecorder-Fehler - Datei nicht schreibbar!</translation>
    </message>
    <message>
        <source>APPEND TO DATA-FILE...</source>
        <translation>AN DATENDATEI ANHÄNGEN...</translation>
    </message>
    <message>
        <source>DATA-REC. ERROR - FILE!</source>
        <translation>DATENREC. FEHLER - DATEI!</translation>
    </message>
    <message>
        <source>DATA-RECORDER COMPLETED!</source>
        <translation>DATENRECORDER FERTIG!</translation>
    </message>
    <message>
        <source>Data-Recorder completed successfully!</source>
        <translation>Datenrecorder erfolgreich beendet!</translation>
    </message>
    <message>
        <source>DATA-REC. ERROR - TIMEOUT!</source>
        <translation>DATENREC. FEHLER - TIMEOUT!</translation>
    </message>
    <message>
        <source>Data-Recorder error - rs232 timeout!</source>
        <translation>Datenrecorder-Fehler - RS232-Zeitüberschreitung!</translation>
    </message>
    <message>
        <source>DATA-RECORDER STOPPED!</source>
        <translation>DATENRECORDER GESTOPPT!</translation>
    </message>
    <message>
        <source>Data-Recorder stopped!</source>
        <translation>Datenrecorder gestoppt!</translation>
    </message>
    <message>
        <source>DATA-RECORDER: RS-232-BUSY ...</source>
        <translation>DATENRECORDER: RS-232 BELEGT ...</translation>
    </message>
    <message>
        <source>WAITING FOR EXT.-TRIGGER ...</source>
        <translation>WARTE AUF EXT. TRIGGER ...</translation>
    </message>
    <message>
        <source>DATA-RECORDING NOT POSSIBLE!</source>
        <translation>AUFZEICHNUNG NICHT MÖGLICH!</translation>
    </message>
    <message>
        <source>RS232-Port lost - device removed!</source>
        <translation>RS232-Port verloren - Gerät entfernt!</translation>
    </message>
    <message>
        <source>clearing X-FLASH...</source>
        <translation>X-FLASH wird gelöscht...</translation>
    </message>
    <message>
        <source>X-FLASH-cleared!</source>
        <translation>X-FLASH gelöscht!</translation>
    </message>
    <message>
        <source>X-FLASH Data successfully written!</source>
        <translation>X-FLASH-Daten erfolgreich geschrieben!</translation>
    </message>
    <message>
        <source>New setpoint value teached!</source>
        <translation>Neuer Sollwert eingelernt!</translation>
    </message>
    <message>
        <source>Reset Max/Min values...</source>
        <translation>Max/Min-Werte werden zurückgesetzt...</translation>
    </message>
    <message>
        <source>Reset of analog-output Max/Min OK!</source>
        <translation>Max/Min des Analogausgangs zurückgesetzt!</translation>
    </message>
    <message>
        <source>Error writing trace-file - trace stopped!</source>
        <translation>Fehler beim Schreiben der Trace-Datei - Trace beendet!</translation>
    </message>
    <message>
        <source>Waiting for parameter-frame ...</source>
        <translation>Warte auf Parameter-Frame ...</translation>
    </message>
    <message>
        <source>Parameter-frame received! - Line Ok!</source>
        <translation>Parameter-Frame empfangen! - Leitung OK!</translation>
    </message>
    <message>
        <source>Transmit para0 ...</source>
        <translation>Sende para0 ...</translation>
    </message>
    <message>
        <source>Transmit para1 ...</source>
        <translation>Sende para1 ...</translation>
    </message>
    <message>
        <source>Transmission successful - Line Ok!</source>
        <translation>Übertragung erfolgreich - Leitung OK!</translation>
    </message>
    <message>
        <source>Error writing parameter-file!</source>
        <translation>Fehler beim Schreiben der Parameterdatei!</translation>
    </message>
    <message>
        <source>Parameter not read from file!</source>
        <translation>Parameter nicht aus Datei gelesen!</translation>
    </message>
    <message>
        <source>Parameter read from file!</source>
        <translation>Parameter aus Datei gelesen!</translation>
    </message>
    <message>
        <source>Transmit...</source>
        <translation>Sende...</translation>
    </message>
    <message>
        <source>Parameter saving to file failed!</source>
        <translation>Speichern der Parameter in Datei fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Parameter not saved to file!</source>
        <translation>Parameter nicht in Datei gespeichert!</translation>
    </message>
    <message>
        <source>Parameter saved to file!</source>
        <translation>Parameter in Datei gespeichert!</translation>
    </message>
    <message>
        <source>Init RS-232-COM-Port ...</source>
        <translation>Init RS-232-COM-Port ...</translation>
    </message>
    <message>
        <source>Graph saved to file!</source>
        <translation>Grafik in Datei gespeichert!</translation>
    </message>
    <message>
        <source>Error writing graph file!</source>
        <translation>Fehler beim Schreiben der Grafikdatei!</translation>
    </message>
    <message>
        <source>Data-Recorder active!   Sample: %1</source>
        <translation>Datenrecorder aktiv!   Messwert: %1</translation>
    </message>
    <message>
        <source>Waiting for Data[%1] Block %2 ...</source>
        <translation>Warte auf Data[%1] Block %2 ...</translation>
    </message>
    <message>
        <source>Waiting for Data[%1] Block x ...</source>
        <translation>Warte auf Data[%1] Block x ...</translation>
    </message>
    <message>
        <source>X-FLASH-write OK: PAGE%1 ...</source>
        <translation>X-FLASH schreiben OK: PAGE%1 ...</translation>
    </message>
    <message>
        <source>RS232-Port back - connecting again ...</source>
        <translation>RS232-Port wieder da - verbinde neu ...</translation>
    </message>
    <message>
        <source>Error writing settings file!</source>
        <translation>Fehler beim Schreiben der Einstellungsdatei!</translation>
    </message>
</context>
<context>
    <name>ToolTips</name>
    <message>
        <source>Opens the connection dialog: port, baud rate, or a serial device server.</source>
        <translation>Öffnet den Verbindungsdialog: Port, Baudrate oder serieller Geräteserver.</translation>
    </message>
    <message>
        <source>Saves the graph on display as a picture (PNG, SVG, PDF) or its numbers (CSV).</source>
        <translation>Speichert die angezeigte Grafik als Bild (PNG, SVG, PDF) oder ihre Zahlen (CSV).</translation>
    </message>
    <message>
        <source>Lists every frame on the line, in and out, with its time and meaning.</source>
        <translation>Listet jeden Frame auf der Leitung, ein- und ausgehend, mit Zeit und Bedeutung.</translation>
    </message>
    <message>
        <source>Every command with its keys, and About.</source>
        <translation>Alle Befehle mit ihren Tasten, und Über.</translation>
    </message>
    <message>
        <source>The COM port in use.</source>
        <translation>Der benutzte COM-Port.</translation>
    </message>
    <message>
        <source>GET and SEND work on the sensor&apos;s RAM: in effect at once, lost at power-off.</source>
        <translation>GET und SEND arbeiten mit dem RAM des Sensors: sofort wirksam, beim Ausschalten verloren.</translation>
    </message>
    <message>
        <source>GET and SEND work on the sensor&apos;s EEPROM: kept over power-off.</source>
        <translation>GET und SEND arbeiten mit dem EEPROM des Sensors: bleibt beim Ausschalten erhalten.</translation>
    </message>
    <message>
        <source>GET and SEND work on a parameter file on this computer.</source>
        <translation>GET und SEND arbeiten mit einer Parameterdatei auf diesem Rechner.</translation>
    </message>
    <message>
        <source>What the last operation reported.</source>
        <translation>Was der letzte Vorgang gemeldet hat.</translation>
    </message>
    <message>
        <source>What the status means, and what to try.</source>
        <translation>Was der Status bedeutet und was zu tun ist.</translation>
    </message>
    <message>
        <source>How the computer reaches the sensor: a serial port, or a serial device server on the network.</source>
        <translation>Wie der Rechner den Sensor erreicht: über eine serielle Schnittstelle oder einen seriellen Geräteserver im Netzwerk.</translation>
    </message>
    <message>
        <source>The COM port to try.</source>
        <translation>Der zu versuchende COM-Port.</translation>
    </message>
    <message>
        <source>The baud rate to open the port with.</source>
        <translation>Die Baudrate, mit der der Port geöffnet wird.</translation>
    </message>
    <message>
        <source>Asks the sensor to switch to the baud rate chosen, then follows it.</source>
        <translation>Lässt den Sensor auf die gewählte Baudrate umschalten und folgt ihm.</translation>
    </message>
    <message>
        <source>The serial ports present; the one chosen is bound to the COM port number.</source>
        <translation>Die vorhandenen seriellen Schnittstellen; die gewählte wird der COM-Portnummer zugeordnet.</translation>
    </message>
    <message>
        <source>The serial device server&apos;s address; the last ones used are in the list.</source>
        <translation>Die Adresse des seriellen Geräteservers; die zuletzt benutzten stehen in der Liste.</translation>
    </message>
    <message>
        <source>The serial device server&apos;s TCP port.</source>
        <translation>Der TCP-Port des seriellen Geräteservers.</translation>
    </message>
    <message>
        <source>Raw TCP, or Telnet with COM port control (RFC 2217), which also sets the rate.</source>
        <translation>Raw TCP oder Telnet mit COM-Port-Steuerung (RFC 2217), die auch die Baudrate setzt.</translation>
    </message>
</context>
<context>
    <name>WindowTitle</name>
    <message>
        <source>port lost</source>
        <translation>Port verloren</translation>
    </message>
    <message>
        <source>no sensor</source>
        <translation>kein Sensor</translation>
    </message>
    <message>
        <source>%1, %2 baud</source>
        <translation>%1, %2 Baud</translation>
    </message>
    <message>
        <source>identifying the sensor on %1</source>
        <translation>Sensor wird erkannt an %1</translation>
    </message>
    <message>
        <source>no sensor on %1</source>
        <translation>kein Sensor an %1</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 an %2</translation>
    </message>
</context>
</TS>
