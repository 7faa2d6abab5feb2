#!/usr/bin/env python3
"""Writes the seed corpus of the kit's fuzz targets, and with --listing the dictionary.

The seeds are the table below: parse_context/<name> gets the parse-context
target's three header bytes (FuzzTargets.h) before the message, json_parser/
gets every JSON message and a few texts of its own. The dictionary names every
element of the catalogue (from the generator's listing, written at build time
to build/<dir>/kit/modules/kit-modules-listing.txt) and of the test schemas,
their namespaces, the enumeration texts and the syntax of both bindings.
It rewrites both folders whole: a new seed goes into the table, not in as a file.
Run it again after changing the table or the catalogue; FuzzSmokeTests checks
that every seed parses and that the dictionary names every element.
"""
import argparse
import re
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[3]
HOST = "tovel.example"  # the default protocol host; the tests put the configured one in its place

# Parse flags and the allowance bit of header byte 0.
BARE, APPEND, JSON, ALLOWANCE = 1, 2, 4, 8

# Rows of the test response schema (tests/kit/core/TestSchema.h).
RR = {name: row for row, name in enumerate(
    "root result error sideEffects output string count big flag addr mac v6 label kind when blob id items nested "
    "item extra note itemLabel itemCount".split())}


def omra_rows():
    text = (ROOT / "kit/modules/data/omra.txt").read_text(encoding="utf-8")
    return {name: int(row) for row, name in re.findall(r"^- Row (\d+) (\w+):", text, re.M)}


def schema_index(name, rows):
    """The header's byte 1 for a schema named as test:response|request|chain,
    omra:<Method>:output|input or su:output|input (FuzzTargets.h)."""
    kind, _, rest = name.partition(":")
    if kind == "test":
        return ["response", "request", "chain"].index(rest)
    if kind == "omra":
        method, which = rest.split(":")
        return 3 + 2 * rows[method] + (which == "input")
    if kind == "su":
        return 3 + 2 * len(rows) + (rest == "input")
    raise ValueError(name)


TEST_XML = '<GetThingsResponse xmlns="urn:test:core/"><result>OK</result>{}</GetThingsResponse>'
SOAP = ('<?xml version="1.0" encoding="utf-8"?>\n<Envelope xmlns="http://schemas.xmlsoap.org/soap/envelope/">'
        '<Body>{}</Body></Envelope>')


def ok(output):
    return '{"result":"OK","output":{' + output + '}}'


def xml_out(output):
    return TEST_XML.format("<output>" + output + "</output>")


# (file name, flags, schema, start row, message)
SEEDS = [
    # One value type each, through JSON and through XML.
    ("test-json-bool", JSON, "test:response", 0, ok('"flag":true')),
    ("test-json-datetime", JSON, "test:response", 0, ok('"when":"2012-06-01T12:00:00Z"')),
    ("test-json-int", JSON, "test:response", 0, ok('"count":-2147483648')),
    ("test-json-long", JSON, "test:response", 0, ok('"big":-9223372036854775807')),
    ("test-json-ipaddress", JSON, "test:response", 0, ok('"addr":"192.0.2.254"')),
    ("test-json-macaddress", JSON, "test:response", 0, ok('"mac":"00:1b:2C:3d:4E:ff"')),
    ("test-json-uuid", JSON, "test:response", 0, ok('"id":"01234567-89ab-cdef-0001-020304050607"')),
    ("test-json-ipv6address", JSON, "test:response", 0, ok('"v6":"2001:db8::ffff:192.0.2.1"')),
    ("test-json-blob", JSON, "test:response", 0, ok('"blob":"QUJDRA=="')),
    ("test-json-string", JSON, "test:response", 0, ok('"label":"\\u00e9t\\u00e9 \\ud83d\\ude00 \\"q\\""')),
    ("test-json-enum", JSON, "test:response", 0, ok('"kind":"large"')),
    ("test-json-null-addresses", JSON, "test:response", 0, ok('"addr":null,"mac":null,"v6":null')),
    ("test-xml-bool", 0, "test:response", 0, xml_out("<flag>false</flag>")),
    ("test-xml-datetime", 0, "test:response", 0, xml_out("<when>2012-06-01T14:00:00.250+02:00</when>")),
    ("test-xml-int", 0, "test:response", 0, xml_out("<count> 2147483647 </count>")),
    ("test-xml-long", 0, "test:response", 0, xml_out("<big>9223372036854775807</big>")),
    ("test-xml-ipaddress", 0, "test:response", 0, xml_out("<addr>10.0.0.1</addr>")),
    ("test-xml-macaddress", 0, "test:response", 0, xml_out("<mac>0A:1B:2C:3D:4E:5F</mac>")),
    ("test-xml-uuid", 0, "test:response", 0, xml_out("<id>FEDCBA98-7654-3210-FEDC-BA9876543210</id>")),
    ("test-xml-ipv6address", 0, "test:response", 0, xml_out("<v6>fe80::1</v6>")),
    ("test-xml-blob", 0, "test:response", 0, xml_out("<blob>QU\nJD</blob>")),
    ("test-xml-string", 0, "test:response", 0, xml_out("<label>&lt;&#xE9;t<![CDATA[\u00e9]]>&amp;</label>")),
    ("test-xml-enum", 0, "test:response", 0, xml_out("<kind>small</kind>")),
    ("test-xml-empty-addresses", 0, "test:response", 0, xml_out("<addr/><mac></mac><v6> </v6>")),
    # A bare value at its own row.
    ("test-bare-json-long", JSON | BARE, "test:response", RR["big"], "9007199254740993"),
    ("test-bare-xml-datetime", BARE, "test:response", RR["when"], "1999-12-31T23:59:59Z"),
    ("test-bare-xml-uuid", BARE, "test:response", RR["id"], "00000000-0000-0000-0000-000000000001"),
    # Every member at once, nested and repeated structs, attributes, a second
    # namespace, skipped elements; appending; a request; the nesting limit.
    ("test-json-all", JSON, "test:response", 0,
     '{"result":"OK","sideEffects":["a","b"],"output":{"count":-5,"big":9007199254740993,"flag":true,'
     '"addr":"10.0.0.1","mac":"00:1B:2C:3D:4E:FF","v6":"fe80:0000:0000:0000:0000:0000:0000:0001",'
     '"label":"x","kind":"large","when":"2012-06-01T12:00:00Z","blob":"QUJD",'
     '"id":"01234567-89ab-cdef-0001-020304050607","items":[{"label":"a","count":1},{}],'
     '"nested":{"extra":"e"}}}'),
    ("test-xml-all", 0, "test:response", 0,
     '<s:GetThingsResponse xmlns:s="urn:test:core/" xmlns:o="urn:test:other/"><s:result>OK</s:result>'
     "<s:sideEffects><s:string>a</s:string><s:string/></s:sideEffects><s:output><s:count>-5</s:count>"
     "<s:big>1</s:big><s:flag>true</s:flag><s:addr>10.0.0.1</s:addr><s:mac>00:1B:2C:3D:4E:FF</s:mac>"
     "<s:v6>::1</s:v6><s:label>l</s:label><s:kind>large</s:kind><s:when>2012-06-01T12:00:00Z</s:when>"
     "<s:blob></s:blob><s:id>01234567-89ab-cdef-0001-020304050607</s:id><s:items><s:item><s:label>a</s:label>"
     '<s:count>1</s:count></s:item><s:item/></s:items><s:nested o:note="n"><skip><deep/></skip>'
     "<o:extra>e</o:extra></s:nested></s:output></s:GetThingsResponse>"),
    ("test-json-append-error", JSON | APPEND, "test:response", 0, '{"result":"ErrorBusy","error":"busy"}'),
    ("test-json-request", JSON, "test:request", 0, '{"label":"x","count":2,"nested":{"extra":"e"}}'),
    ("test-xml-request", 0, "test:request", 0,
     '<GetThings xmlns="urn:test:core/"><label/><nested xmlns:o="urn:test:other/" o:note="n"><o:extra>e</o:extra>'
     "</nested></GetThings>"),
    ("test-json-chain", JSON, "test:chain", 0, "{" + '"n":{' * 15 + "}" * 16),
    ("test-xml-chain", 0, "test:chain", 0, "<n>" * 16 + "</n>" * 16),
    # The catalogue: Omra answers and requests as routers send them, and the
    # software-update service's SOAP messages.
    ("omra-GetDeviceInfo-output", JSON, "omra:GetDeviceInfo:output", 0,
     '{"result": "OK", "output": {"manufacturer": "Tovel", "modelNumber": "Z9-KV430", "hardwareVersion": "1",\n'
     ' "description": "Router", "serialNumber": "SN1", "firmwareVersion": "1.0.1",\n'
     ' "firmwareDate": "2012-06-01T12:00:00Z", "services": ["http://' + HOST + '/omra/ui/Settings"]}}'),
    ("omra-GetDevices-output", JSON, "omra:GetDevices:output", 0,
     '{"result": "OK", "sideEffects": ["DeviceRestart"], "output": {"revision": 4, "devices": [\n'
     ' {"deviceID": "12345678-9abc-def0-0123-456789abcdef", "lastChangeRevision": 3,\n'
     '  "model": {"deviceType": "Computer", "manufacturer": "M"},\n'
     '  "unit": {"serialNumber": "SN9", "firmwareDate": "2013-01-31T08:00:00Z"}, "isAuthority": false,\n'
     '  "friendlyName": "Desk", "knownMACAddresses": ["00:11:22:33:44:55", "00:11:22:33:44:56"],\n'
     '  "connections": [{"macAddress": "00:11:22:33:44:55", "ipAddress": "192.168.1.10",\n'
     '                   "ipv6Address": "fe80::211:22ff:fe33:4455"}],\n'
     '  "properties": [{"name": "userDeviceName", "value": "Desk"}], "maxAllowedProperties": 16}],\n'
     ' "deletedDeviceIDs": ["00000000-0000-0000-0000-00000000000a"]}}'),
    ("omra-GetDevices-input", JSON, "omra:GetDevices:input", 0,
     '{"deviceIDs": ["12345678-9abc-def0-0123-456789abcdef"], "sinceRevision": 3}'),
    ("omra-GetWANStatus-output", JSON, "omra:GetWANStatus:output", 0,
     '{"result": "OK", "output": {"supportedWANTypes": ["DHCP", "PPPoE", "Static"], "isDetectingWANType": false,\n'
     ' "detectedWANType": "DHCP", "wanStatus": "Connected",\n'
     ' "wanConnection": {"wanType": "DHCP", "ipAddress": "203.0.113.7", "networkPrefixLength": 24,\n'
     '  "gateway": "203.0.113.1", "mtu": 1500, "dhcpLeaseMinutes": 1440, "dnsServer1": "203.0.113.2"},\n'
     ' "wanIPv6Status": "Connected", "linkLocalIPv6Address": "fe80::1",\n'
     ' "wanIPv6Connection": {"wanType": "SLAAC", "networkInfo": {"ipAddress": "2001:db8:0:1::2",\n'
     '  "gateway": "fe80::1", "dnsServer1": "2001:db8::53"}},\n'
     ' "macAddress": "00:11:22:33:44:57"}}'),
    ("omra-GetRadioInfo-output", JSON, "omra:GetRadioInfo:output", 0,
     '{"result": "OK", "output": {"radios": [{"radioID": "RADIO_2.4GHz", "physicalRadioID": "wl0",\n'
     ' "bssid": "00:11:22:33:44:55", "band": "2.4GHz", "supportedModes": ["802.11b", "802.11bgn"],\n'
     ' "supportedChannels": [1, 6, 11], "supportedWideChannels": [], "supportedSecurityTypes": ["None"],\n'
     ' "maxRADIUSSharedKeyLength": 64, "settings": {"isEnabled": true, "mode": "802.11bgn", "ssid": "Home",\n'
     '  "broadcastSSID": true, "channelWidth": "Auto", "channel": 6, "security": "WPA2-Enterprise",\n'
     '  "wpaEnterpriseSettings": {"radiusServer": "192.168.1.2", "radiusPort": 1812, "sharedKey": "k"}}}]}}'),
    ("omra-SetMACAddressCloneSettings-input", JSON, "omra:SetMACAddressCloneSettings:input", 0,
     '{"isMACAddressCloneEnabled": true, "macAddress": "02:00:00:00:00:01"}'),
    ("omra-IsAdminPasswordDefault-error", JSON, "omra:IsAdminPasswordDefault:output", 0,
     '{"result": "_ErrorUnauthorized", "error": "who?"}'),
    ("su-output", 0, "su:output", 0,
     SOAP.format('<GetSoftwareByTypeResponse xmlns="http://' + HOST + '/schemas">'
                 "<UUID>0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9</UUID><DownloadURI>http://127.0.0.1/app.zip</DownloadURI>"
                 "<Version>2.0</Version><Revision>7</Revision><ReleaseDate>2013-03-01T00:00:00Z</ReleaseDate>"
                 "<DateFormat>ISO</DateFormat><Checksum>3000000000</Checksum></GetSoftwareByTypeResponse>")),
    ("su-input", 0, "su:input", 0,
     SOAP.format('<GetSoftwareByTypeRequest xmlns="http://' + HOST + '/schemas">'
                 "<SerialNumber>SN1</SerialNumber><GUID>00000000-0000-0000-0000-000000000000</GUID>"
                 "<Name>Kitchen</Name><Description></Description><MacAddress>0A:1B:2C:3D:4E:5F</MacAddress>"
                 "<Hostname>mac</Hostname><IPAddress></IPAddress><IPSubnetMask>255.255.255.0</IPSubnetMask>"
                 "<GatewayMacAddress></GatewayMacAddress><OSVersion>10.8.2</OSVersion><OSServicePack/>"
                 "<CPUSpeed>2.4</CPUSpeed><CPUVendor>V</CPUVendor><CPUName>N</CPUName><CPUFamily>6</CPUFamily>"
                 "<InstalledSoftwareType>Z9-KV430</InstalledSoftwareType>"
                 "<InstalledSoftwareUUID>ffffffff-ffff-ffff-ffff-ffffffffffff</InstalledSoftwareUUID>"
                 "<InstalledSoftwareVersion>1.0</InstalledSoftwareVersion>"
                 "<InstalledSoftwareRevision>1</InstalledSoftwareRevision><OSName>OSX_10_8</OSName>"
                 "<LanguageCode>en</LanguageCode><CountryCode>CH</CountryCode></GetSoftwareByTypeRequest>")),
]

# Texts of the JSON parser's own: escapes, numbers at the limits, literals.
JSON_TEXTS = [
    ("literals", "[true,false,null,[],{}]"),
    ("numbers", "[0,-0,1.5e-3,-2.5E+3,1e308,9223372036854775807,-9223372036854775808,9223372036854775808]"),
    ("escapes", '"\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u0041 \\u00e9 \\ud83d\\ude00 \\u0000"'),
    ("raw-utf8", '{"k\u00e9":"\u20ac\U0001F600"}'),
    ("nested", "[" * 40 + "]" * 40),
    ("spaces", ' \t\r\n{ "a" : [ 1 , { } ] }\n'),
]


def write_seeds():
    rows = omra_rows()
    for folder in ("parse_context", "json_parser"):
        (HERE / folder).mkdir(exist_ok=True)
        for old in (HERE / folder).iterdir():
            old.unlink()
    for name, flags, schema, row, message in SEEDS:
        body = message.encode("utf-8")
        header = bytes([flags, schema_index(schema, rows), row])
        (HERE / "parse_context" / name).write_bytes(header + body)
        if flags & JSON:
            (HERE / "json_parser" / (name + ".json")).write_bytes(body)
    for name, text in JSON_TEXTS:
        (HERE / "json_parser" / (name + ".json")).write_bytes(text.encode("utf-8"))


def dict_entry(text):
    out = "".join(c if c.isascii() and c.isprintable() and c not in '"\\' else
                  "".join(f"\\x{b:02X}" for b in c.encode()) if not (c.isascii() and c.isprintable()) else "\\" + c
                  for c in text)
    return f'"{out}"'


def write_dictionary(listing):
    sections, current = {}, None
    for line in listing.read_text(encoding="utf-8").splitlines():
        if line and not line[0].isspace():
            current = sections.setdefault(line, [])
        elif current is not None and line.strip():
            current.append(line.strip())
    names = {line.split()[-1] for line in sections["Omra elements"] + sections["Software-update elements"]}
    test_source = (ROOT / "tests/kit/core/TestSchema.cpp").read_text(encoding="utf-8")
    names |= set(re.findall(r'\{\d+, "(\w+)"\}', test_source))
    namespaces = {line.split()[-1] for line in sections["Omra namespaces"] + sections["Software-update namespaces"]}
    namespaces |= set(re.findall(r'"(urn:[^"]+)"', test_source))
    values = set()
    for line in sections["Omra enums"]:
        values |= {v.strip() for v in line.split(":", 1)[1].split(",")}
    syntax = ['":', '":{', '":[', '","', "true", "false", "null", "\\u", "\\ud83d\\ude00", "e+", "E-",
              "</", "/>", "<?xml", "?>", ' xmlns="', ' xmlns:s="', "s:", "<![CDATA[", "]]>", "&amp;", "&#x"]
    lines = ["# libFuzzer dictionary of the kit's fuzz targets, written by make_corpus.py from the",
             "# catalogue listing: element names, namespaces, enumeration texts, then syntax."]
    lines += [dict_entry(n) for n in sorted(names, key=str.encode)]
    lines += [dict_entry(n) for n in sorted(namespaces, key=str.encode)]
    lines += [dict_entry(v) for v in sorted(values - names, key=str.encode)]
    lines += [dict_entry(s) for s in syntax]
    (HERE / "kit.dict").write_text("\n".join(lines) + "\n", encoding="ascii")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--listing", type=Path, help="the catalogue listing, to write kit.dict from")
    args = parser.parse_args()
    write_seeds()
    if args.listing:
        write_dictionary(args.listing)


if __name__ == "__main__":
    main()
